// Checks on brush image files, whose names arrive from remote clients: which
// names may be opened, and the image size read from the file's header before
// SDL_image decodes (and allocates) the whole image.
#pragma once

#include <initializer_list>
#include <string>

// A relative path with no ".." component and no empty name.
bool is_safe_relative_path(const std::string& path);

// True when path names an existing regular file (after following links).
bool is_regular_file(const std::string& path);

// True when path, with every link in it followed, names one of folders or
// anything below it, however either is spelt: folders are compared as the file
// system knows them, so a link or a mount that leads there counts as there.
// A folder that does not exist holds nothing; a path that does not, lies
// nowhere.
bool lies_inside(const std::string& path, std::initializer_list<const char*> folders);

enum class ImageHeader {
    SIZE_KNOWN,  // width and height read from the header
    UNKNOWN,     // any other format, or none: its size is only known after decoding
    MALFORMED,   // a format recognised, but its header is cut short or invalid
};

// Reads the size that SDL_image will decode, for the formats whose size is in a
// fixed header: PNG, BMP, GIF (screen and first frame), JPEG (first SOF) and,
// by file extension as SDL_image decides it, TGA. These are the only formats
// brush images may have. A PNG whose chunks do not all lie in the file, up to
// IEND, is MALFORMED.
ImageHeader read_image_size(const std::string& path, long& width, long& height);
