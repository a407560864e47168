/*
 * Decides, before SDL_image decodes a brush file, whether a requested name may be opened and what
 * size the decoder will allocate. The path checks are independent: is_safe_relative_path only
 * inspects the string, while is_regular_file and lies_inside ask the file system. read_image_size
 * opens the file, reads up to kHeaderBytes into a local buffer and picks a format the way
 * SDL_image does, by extension for TGA and then by magic bytes. GIF, JPEG and PNG then read
 * further through the same FILE handle, which is closed when the FilePtr goes out of scope.
 */
#include "engine/image_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// unique_ptr calls its deleter only for a non-null pointer, so fclose never receives null.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Bytes of header read at most; JPEG's SOF may follow large metadata segments,
// so JPEG walks the file segment by segment instead.
constexpr size_t kHeaderBytes = 64;

unsigned be16(const unsigned char* p)
{
    // Big-endian 16-bit read: bytes 0x01 0x02 give 0x0102 = 258; the caller must supply two
    // readable bytes.
    return (unsigned(p[0]) << 8) | p[1];
}
unsigned le16(const unsigned char* p)
{
    return unsigned(p[0]) | (unsigned(p[1]) << 8);
}
unsigned long be32(const unsigned char* p)
{
    return (static_cast<unsigned long>(p[0]) << 24) | (static_cast<unsigned long>(p[1]) << 16) |
           (static_cast<unsigned long>(p[2]) << 8) | p[3];
}
long le32s(const unsigned char* p)
{
    const unsigned long u =
        static_cast<unsigned long>(p[0]) | (static_cast<unsigned long>(p[1]) << 8) |
        (static_cast<unsigned long>(p[2]) << 16) | (static_cast<unsigned long>(p[3]) << 24);
    // Reinterprets the little-endian value as two's complement: bytes FF FF FF FF give 0xffffffff,
    // which is at least 0x80000000 and becomes -1.
    return u >= 0x80000000ul ? static_cast<long>(u) - 0x100000000l : static_cast<long>(u);
}

bool has_tga_extension(const std::string& path)
{
    const size_t dot = path.rfind('.');
    // The dot must lie in the last path component: in "a.tga/x" a slash follows the dot, so the
    // name is not a TGA name.
    if (dot == std::string::npos || path.find('/', dot) != std::string::npos)
        return false;
    std::string ext = path.substr(dot + 1);
    // Lower-cased first, so "brush.TGA" matches too.
    for (char& ch : ext)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return ext == "tga";
}

// Writes width and height only when a start-of-frame segment is reached; every other outcome is
// MALFORMED, since there is no end-of-file success path.
ImageHeader jpeg_size(std::FILE* f, long& width, long& height)
{
    // Walk the segments after SOI (FF D8) up to the first start-of-frame.
    if (std::fseek(f, 2, SEEK_SET) != 0)
        return ImageHeader::MALFORMED;
    // Each segment starts with 0xff; any further 0xff fill bytes are skipped before the marker
    // byte.
    for (;;) {
        int c = std::fgetc(f);
        if (c != 0xff)
            return ImageHeader::MALFORMED;
        while (c == 0xff)
            c = std::fgetc(f);
        if (c == EOF)
            return ImageHeader::MALFORMED;
        const int marker = c;
        // These markers stand alone with no length field, so the next byte must again be 0xff.
        if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7))
            continue;  // markers without a length
        unsigned char len_bytes[2];
        if (std::fread(len_bytes, 1, 2, f) != 2)
            return ImageHeader::MALFORMED;
        // The length counts its own two bytes, so a value below 2 cannot be valid, and the rest of
        // the segment is len - 2 bytes.
        const unsigned len = be16(len_bytes);
        if (len < 2)
            return ImageHeader::MALFORMED;
        // Start-of-frame markers lie in 0xc0-0xcf, except 0xc4, 0xc8 and 0xcc, which share that
        // range but are not frame headers.
        const bool sof =
            marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
        if (sof) {
            unsigned char frame[5];
            // The frame payload starts with one precision byte, then big-endian height and width;
            // len must cover them: 2 + 5 = 7.
            if (len < 7 || std::fread(frame, 1, 5, f) != 5)
                return ImageHeader::MALFORMED;
            height = be16(frame + 1);
            width = be16(frame + 3);
            return ImageHeader::SIZE_KNOWN;
        }
        if (std::fseek(f, static_cast<long>(len) - 2, SEEK_CUR) != 0)
            return ImageHeader::MALFORMED;
    }
}

// Width and height are written from the logical screen before any later check, so on MALFORMED
// they may already hold the screen size.
ImageHeader gif_size(std::FILE* f, const unsigned char* h, size_t n, long& width, long& height)
{
    if (n < 13)
        return ImageHeader::MALFORMED;
    width = le16(h + 6);
    height = le16(h + 8);
    // The decoder allocates the first frame at its own size: find its descriptor.
    long offset = 13;
    // Bit 7 of the packed byte flags a global colour table of 3 << (N + 1) bytes, N being its low
    // three bits: N = 7 gives 768 bytes and a first block at offset 781.
    if (h[10] & 0x80)
        offset += 3L << ((h[10] & 7) + 1);
    if (std::fseek(f, offset, SEEK_SET) != 0)
        return ImageHeader::MALFORMED;
    for (;;) {
        const int block = std::fgetc(f);
        // An image descriptor: after the separator come left, top, width and height, so d + 4 and
        // d + 6 are the frame's size; the larger of screen and frame is kept on each axis.
        if (block == 0x2c) {
            unsigned char d[8];
            if (std::fread(d, 1, 8, f) != 8)
                return ImageHeader::MALFORMED;
            width = std::max<long>(width, le16(d + 4));
            height = std::max<long>(height, le16(d + 6));
            return ImageHeader::SIZE_KNOWN;
        }
        // Anything but an extension (0x21 followed by a label byte) is MALFORMED, including a
        // trailer or end of file before the first image.
        if (block != 0x21 || std::fgetc(f) == EOF)
            return ImageHeader::MALFORMED;
        for (;;) {  // extension sub-blocks up to the empty one
            const int size = std::fgetc(f);
            if (size == EOF)
                return ImageHeader::MALFORMED;
            if (size == 0)
                break;
            if (std::fseek(f, size, SEEK_CUR) != 0)
                return ImageHeader::MALFORMED;
        }
    }
}

// SDL_image's PNG reader does not notice the end of the file: libpng then
// decodes buffer bytes that were never read. So every chunk must lie wholly
// in the file, up to IEND. Each step passes at least one 12-byte chunk.
bool png_chunks_complete(std::FILE* f)
{
    // Chunks are walked from offset 8, past the signature; each takes 4 length bytes, 4 type
    // bytes, its data and a 4-byte CRC. With IHDR's length 13 the next chunk starts at 8 + 12 + 13
    // = 33. If ftell fails it yields -1 and the loop does not run.
    if (std::fseek(f, 0, SEEK_END) != 0)
        return false;
    const long long size = std::ftell(f);
    const unsigned long kMaxChunkLength = 0x7fffffffu;  // the format's own limit
    long long at = 8;
    while (at + 12 <= size) {
        unsigned char chunk[8];
        if (std::fseek(f, static_cast<long>(at), SEEK_SET) != 0 ||
            std::fread(chunk, 1, sizeof chunk, f) != sizeof chunk)
            return false;
        const unsigned long length = be32(chunk);
        if (length > kMaxChunkLength)
            return false;
        // The new offset is checked against the size before the type, so an IEND whose own bytes
        // overrun the file is also rejected.
        at += 12 + static_cast<long long>(length);
        if (at > size)
            return false;
        if (std::memcmp(chunk + 4, "IEND", 4) == 0)
            return true;
    }
    // Fewer than 12 bytes remain and no IEND was seen.
    return false;
}

}  // namespace

// Rejects empty, absolute and NUL-containing strings, then any slash-separated component that is
// exactly "..": "a/../b" fails at its second component, while "a/..b" passes.
bool is_safe_relative_path(const std::string& path)
{
    if (path.empty() || path[0] == '/' || path.find('\0') != std::string::npos)
        return false;
    size_t start = 0;
    for (;;) {
        const size_t slash = path.find('/', start);
        const size_t end = slash == std::string::npos ? path.size() : slash;
        if (path.compare(start, end - start, "..") == 0)
            return false;
        if (slash == std::string::npos)
            return true;
        start = slash + 1;
    }
}

bool is_regular_file(const std::string& path)
{
    struct stat st;
    // stat follows links, so a link to a regular file counts and a dangling link does not.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool lies_inside(const std::string& path, std::initializer_list<const char*> folders)
{
    // Folders are kept as stat records, so matches go by device and inode, not by spelling;
    // folders that fail stat or are not directories are dropped.
    std::vector<struct stat> targets;
    for (const char* folder : folders) {
        struct stat target;
        if (::stat(folder, &target) == 0 && S_ISDIR(target.st_mode))
            targets.push_back(target);
    }
    if (targets.empty())
        return false;
    // realpath returns a malloc-allocated name, hence free as the deleter; it fails when any
    // component is missing, and so does this check.
    const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr),
                                                               &std::free);
    if (!resolved)
        return false;
    // Up from the resolved name itself to the root, which ends every
    // absolute path: at most one step per slash.
    std::string at = resolved.get();
    // For "/a/b/c" the names tried are "/a/b/c", "/a/b", "/a" and "/"; a slash at index 0 steps to
    // the root itself.
    for (;;) {
        struct stat st;
        if (::stat(at.c_str(), &st) == 0) {
            for (const struct stat& target : targets) {
                if (st.st_dev == target.st_dev && st.st_ino == target.st_ino)
                    return true;
            }
        }
        const size_t slash = at.rfind('/');
        if (at == "/" || slash == std::string::npos)
            return false;
        at = slash == 0 ? "/" : at.substr(0, slash);
    }
}

// A file that cannot be opened is MALFORMED, not UNKNOWN. n is the number of bytes actually read
// and may fall short of kHeaderBytes, so each branch checks it before using fixed offsets. PNG
// writes width and height before its chunk walk can still turn the result into MALFORMED.
ImageHeader read_image_size(const std::string& path, long& width, long& height)
{
    FilePtr f(std::fopen(path.c_str(), "rb"));
    if (!f)
        return ImageHeader::MALFORMED;
    unsigned char h[kHeaderBytes];
    const size_t n = std::fread(h, 1, sizeof h, f.get());

    // SDL_image tries a TGA decoder first when the name ends in ".tga", whatever
    // the contents; then it goes by the magic bytes.
    if (has_tga_extension(path)) {
        // A TGA header is 18 bytes, with little-endian width at 12 and height at 14.
        if (n < 18)
            return ImageHeader::MALFORMED;
        width = le16(h + 12);
        height = le16(h + 14);
        return ImageHeader::SIZE_KNOWN;
    }
    static const unsigned char png_magic[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (n >= 8 && std::memcmp(h, png_magic, 8) == 0) {
        // IHDR must be the first chunk: its type sits at 12 and its big-endian width and height at
        // 16 and 20, which needs 24 bytes read.
        if (n < 24 || std::memcmp(h + 12, "IHDR", 4) != 0)
            return ImageHeader::MALFORMED;
        width = static_cast<long>(be32(h + 16));
        height = static_cast<long>(be32(h + 20));
        return png_chunks_complete(f.get()) ? ImageHeader::SIZE_KNOWN : ImageHeader::MALFORMED;
    }
    if (n >= 2 && h[0] == 'B' && h[1] == 'M') {
        if (n < 26)
            return ImageHeader::MALFORMED;
        // The DIB header size at offset 14 picks the layout: 12 means 16-bit width and height at
        // 18 and 20; any other value means signed 32-bit values at 18 and 22.
        if (le32s(h + 14) == 12) {  // OS/2 core header: 16-bit sizes
            width = le16(h + 18);
            height = le16(h + 20);
        } else {
            width = le32s(h + 18);
            height = le32s(h + 22);
            if (height < 0)  // top-down rows
                height = -height;
            if (width < 0)
                return ImageHeader::MALFORMED;
        }
        return ImageHeader::SIZE_KNOWN;
    }
    if (n >= 6 && (std::memcmp(h, "GIF87a", 6) == 0 || std::memcmp(h, "GIF89a", 6) == 0))
        return gif_size(f.get(), h, n, width, height);
    // SOI (FF D8) must be followed at once by the FF that opens the first segment.
    if (n >= 3 && h[0] == 0xff && h[1] == 0xd8 && h[2] == 0xff)
        return jpeg_size(f.get(), width, height);
    return ImageHeader::UNKNOWN;
}
