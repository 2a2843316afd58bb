// Writing an output file whole or not at all.
//
// A file is written under a temporary name beside its final one (NAME.part-PID, so that the
// rename stays within one file system), flushed to the disk, and only then renamed over the
// final name. A full disk, a kill or a crash at any moment therefore leaves under the final
// name either the file that was there before or the whole new one, never a piece. The
// writer holds a lock on its temporary until the rename, which tells a later run whether a
// temporary is still being written or is the leftover of a writer that is gone.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

// Puts the content into `file`; false with a message to give up (nothing is renamed then).
using WriteContent = std::function<bool(FILE* file, std::string* error)>;
// Judges the written temporary before it takes the final name (e.g. reads it back).
using CheckWritten = std::function<bool(const std::string& temporary, std::string* error)>;

// Writes `path` through a temporary: `write` fills it, then it is flushed and synced, `check`
// (when given) judges it, and it is renamed over `path` and the folder synced. False with a
// message naming the file and the reason ("No space left on device") on any failure; the
// temporary is removed then and an existing `path` is left as it was.
bool WriteWholeFile(const std::string& path, const WriteContent& write, std::string* error,
                    const CheckWritten& check = nullptr);
bool WriteWholeFile(const std::string& path, const std::string& bytes, std::string* error);

// The temporary name that `path` is written under by this process.
std::string TemporaryName(const std::string& path);

// Removes from `folder` the temporaries that writers which are gone (killed, crashed) left
// behind; one whose lock a live writer holds is left alone. Returns how many were removed.
size_t RemoveLeftovers(const std::string& folder);
