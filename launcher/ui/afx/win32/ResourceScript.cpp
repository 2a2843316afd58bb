// make-resource-script: writes the program's resource script from the resource table
// (dialog templates, strings, icons), so that the Windows build carries real dialog
// templates, a string table and icon resources made from the same table the Linux build lays
// its windows out from. A build-machine tool: compiled with the host compiler.
//
//   make-resource-script OUT.rc ICONPREFIX
// writes OUT.rc, naming the icon file ICONPREFIX<id>.ico (without folder) for each icon; the
// build makes those files from the icons' image files.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "afx/Resources.h"

namespace {

// A string literal of a resource script. The script is read as UTF-8 (its #pragma), so
// texts go through unchanged apart from the quote, which doubles, and the backslash,
// which starts an escape in the compiler's strings.
std::string Quoted(const char* text)
{
    std::string out = "\"";
    for (const char* p = text != nullptr ? text : ""; *p != '\0'; ++p) {
        switch (*p) {
        case '"':
            out += "\"\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            out += *p;
            break;
        }
    }
    return out + "\"";
}

std::string Hex(DWORD value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(value));
    return text;
}

// The compiler ORs WS_CHILD | WS_VISIBLE into every CONTROL's style unless told otherwise;
// clearing both first makes the stored style exactly the table's.
std::string ControlStyle(DWORD style)
{
    return "NOT 0x50000000 | " + Hex(style);
}

void WriteDialog(std::FILE* rc, const AfxDialogTemplate& d)
{
    std::fprintf(rc, "%u DIALOGEX %d, %d, %d, %d\n", d.id, d.x, d.y, d.cx, d.cy);
    std::fprintf(rc, "STYLE %s\n", Hex(d.style).c_str());
    if (d.caption != nullptr)
        std::fprintf(rc, "CAPTION %s\n", Quoted(d.caption).c_str());
    // Weight 0, not italic, DEFAULT_CHARSET: the dialog manager's usual shell font.
    if (d.fontFace != nullptr)
        std::fprintf(rc, "FONT %u, %s, 0, 0, 0x1\n", d.fontPointSize, Quoted(d.fontFace).c_str());
    std::fprintf(rc, "BEGIN\n");
    for (int i = 0; i < d.controlCount; ++i) {
        const AfxDialogControl& c = d.controls[i];
        std::fprintf(rc, "    CONTROL %s, %d, %s, %s, %d, %d, %d, %d\n", Quoted(c.text).c_str(), c.id,
                     Quoted(c.className).c_str(), ControlStyle(c.style).c_str(), c.x, c.y, c.cx, c.cy);
    }
    std::fprintf(rc, "END\n\n");
}

std::string BaseName(const std::string& path)
{
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: make-resource-script OUT.rc ICONPREFIX\n");
        return 2;
    }
    const AfxResourceTable& table = AfxGetResourceTable();

    std::FILE* rc = std::fopen(argv[1], "wb");
    if (rc == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    std::fprintf(rc, "// Made by make-resource-script from the program's resource table; not to be edited.\n");
    std::fprintf(rc, "#pragma code_page(65001)\n\n");
    for (int i = 0; i < table.dialogCount; ++i)
        WriteDialog(rc, table.dialogs[i]);

    if (table.stringCount > 0) {
        std::fprintf(rc, "STRINGTABLE\nBEGIN\n");
        for (int i = 0; i < table.stringCount; ++i)
            std::fprintf(rc, "    %u, %s\n", table.strings[i].id, Quoted(table.strings[i].text).c_str());
        std::fprintf(rc, "END\n\n");
    }

    for (int i = 0; i < table.iconCount; ++i) {
        const AfxIconImage& icon = table.icons[i];
        const std::string path = std::string(argv[2]) + std::to_string(icon.id) + ".ico";
        std::fprintf(rc, "%u ICON %s\n", icon.id, Quoted(BaseName(path).c_str()).c_str());
    }
    return std::fclose(rc) == 0 ? 0 : 1;
}
