// make-resource-script: writes the program's resource script and its icon file from the
// resource table (dialog templates, strings, icons), so that the Windows build carries real
// dialog templates, a string table and icon resources made from the same table the Linux
// build lays its windows out from. A build-machine tool: compiled with the host compiler.
//
//   make-resource-script OUT.rc ICONPREFIX
// writes OUT.rc and one icon file ICONPREFIX<id>.ico per icon, named in OUT.rc without folder.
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
        case '"': out += "\"\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        default: out += *p; break;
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

void Put16(std::vector<unsigned char>& out, unsigned value)
{
    out.push_back(static_cast<unsigned char>(value & 0xff));
    out.push_back(static_cast<unsigned char>((value >> 8) & 0xff));
}

void Put32(std::vector<unsigned char>& out, unsigned long value)
{
    Put16(out, static_cast<unsigned>(value & 0xffff));
    Put16(out, static_cast<unsigned>((value >> 16) & 0xffff));
}

// An .ico file with one 32-bit image: the colour pixels with their alpha, bottom row first,
// then the AND mask (1 bit a pixel, rows padded to 32 bits) that older systems draw with.
std::vector<unsigned char> IconFile(const AfxIconImage& icon)
{
    const int w = icon.width;
    const int h = icon.height;
    const int maskStride = ((w + 31) / 32) * 4;
    const unsigned long imageSize = 40ul + 4ul * w * h + static_cast<unsigned long>(maskStride) * h;

    std::vector<unsigned char> out;
    Put16(out, 0);  // reserved
    Put16(out, 1);  // an icon
    Put16(out, 1);  // one image
    out.push_back(static_cast<unsigned char>(w >= 256 ? 0 : w));
    out.push_back(static_cast<unsigned char>(h >= 256 ? 0 : h));
    out.push_back(0);  // no palette
    out.push_back(0);
    Put16(out, 1);   // planes
    Put16(out, 32);  // bits per pixel
    Put32(out, imageSize);
    Put32(out, 6 + 16);  // the image follows the directory

    Put32(out, 40);
    Put32(out, static_cast<unsigned long>(w));
    Put32(out, static_cast<unsigned long>(2 * h));  // colour and mask rows together
    Put16(out, 1);
    Put16(out, 32);
    for (int i = 0; i < 6; ++i)
        Put32(out, 0);  // no compression, sizes and palette left to the reader

    const std::string keys = icon.keys;
    auto opaque = [&](int x, int y, DWORD* rgb) {
        const char key = icon.rows[y][x];
        const std::size_t k = keys.find(key);
        if (key == ' ' || k == std::string::npos)
            return false;
        *rgb = icon.palette[k];
        return true;
    };
    for (int y = h - 1; y >= 0; --y) {
        for (int x = 0; x < w; ++x) {
            DWORD rgb = 0;
            const bool shown = opaque(x, y, &rgb);
            out.push_back(static_cast<unsigned char>(shown ? rgb & 0xff : 0));
            out.push_back(static_cast<unsigned char>(shown ? (rgb >> 8) & 0xff : 0));
            out.push_back(static_cast<unsigned char>(shown ? (rgb >> 16) & 0xff : 0));
            out.push_back(static_cast<unsigned char>(shown ? 0xff : 0));
        }
    }
    for (int y = h - 1; y >= 0; --y) {
        std::vector<unsigned char> row(static_cast<std::size_t>(maskStride), 0);
        for (int x = 0; x < w; ++x) {
            DWORD rgb = 0;
            if (!opaque(x, y, &rgb))
                row[static_cast<std::size_t>(x / 8)] |= static_cast<unsigned char>(0x80 >> (x % 8));
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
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
        const std::vector<unsigned char> bytes = IconFile(icon);
        std::FILE* ico = std::fopen(path.c_str(), "wb");
        if (ico == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), ico) != bytes.size()) {
            std::perror(path.c_str());
            if (ico != nullptr)
                std::fclose(ico);
            std::fclose(rc);
            return 1;
        }
        std::fclose(ico);
        std::fprintf(rc, "%u ICON %s\n", icon.id, Quoted(BaseName(path).c_str()).c_str());
    }
    return std::fclose(rc) == 0 ? 0 : 1;
}
