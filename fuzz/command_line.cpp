// The option parser with argv made from the input: the bytes are split at NUL
// into the arguments after the program name. The table is the client's own,
// followed by the forms it does not use (free text, a second group, a hidden
// long-only option, a letter beyond ASCII); every result is walked twice round
// the cyclic cursor.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "client/client_options.h"
#include "fuzz/scratch_dir.h"
#include "options/command_line.h"

namespace {

// Arguments per input; argv from the shell is never longer than this in practice.
const std::size_t kMaxArguments = 256;
// A key outside the byte range, for an option that has only a long name.
const int kLongOnlyKey = 1000;

void register_options(CommandLine& options)
{
    register_client_options(options);
    options.add_text("Text between the groups");
    options.add_group("General:");
    options.add_option(kLongOnlyKey, "only-long", "VALUE", "An option without a letter", false);
    options.add_option(0xE9, "", "", "A letter beyond ASCII and no long name", true);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    silence_stdout();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    std::vector<std::string> arguments{"tintwell"};
    std::string piece;
    for (std::size_t i = 0; i < size && arguments.size() <= kMaxArguments; ++i) {
        if (data[i] == 0) {
            arguments.push_back(piece);
            piece.clear();
        } else {
            piece += static_cast<char>(data[i]);
        }
    }
    if (arguments.size() <= kMaxArguments)
        arguments.push_back(piece);

    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(&argument[0]);
    argv.push_back(nullptr);

    CommandLine options;
    register_options(options);
    if (size > 0 && data[0] == 'H')
        options.set_help_indent(static_cast<int>(size % 40) - 5);
    try {
        options.parse(static_cast<int>(arguments.size()), argv.data());
    } catch (const std::runtime_error&) {
        return 0;
    }
    // The cursor is cyclic: the second walk sees what the first saw.
    std::vector<std::pair<int, std::string>> walks[2];
    for (auto& walk : walks) {
        while (options.next())
            walk.emplace_back(options.get_key(), options.get_argument());
    }
    if (walks[0] != walks[1])
        std::abort();
    try {
        options.get_key();  // the cursor stands after the end
        std::abort();
    } catch (const std::out_of_range&) {
    }
    if (size > 0 && data[size - 1] == 'P')
        options.print_help();
    return 0;
}
