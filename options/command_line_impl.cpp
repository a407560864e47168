/*
 * Parses argv against the option table into key and argument results, and prints help from the
 * same table. parse sorts each element: non-options and everything after "--" become
 * non_option_key results, "--name" goes to parse_long_option and "-abc" to parse_cluster, and both
 * of those look the name up and append through add_result. Help lines share the table with options
 * under negative keys, so print_help walks one vector in the order things were added. next,
 * get_key and get_argument share the optional cursor index.
 */
#include "options/command_line_impl.h"

#include "options/command_line.h"

#include <cstdio>
#include <iomanip>
#include <iostream>
#include <stdexcept>

namespace {

// Each formatted part of an option's help line is cut to fit this buffer.
const std::size_t kHelpPartBuffer = 256;

bool is_letter_key(int key)
{
    // The special keys (-2 to -5) fall outside this range, as does any other value that stands for
    // an option with only a long name.
    return key >= 0 && key <= 255;
}

// Long option argv[i] ("--name" or "--name=value"); returns the index of the
// last element it used.
int parse_long_option(CommandLineImpl& impl, int argc, char** argv, int i)
{
    const std::string element = argv[i];
    // For "--size=3", rest is "size=3", equals is 4, the name is "size" and the argument "3";
    // without '=', find gives npos and the name is all of rest.
    const std::string rest = element.substr(2);
    const std::size_t equals = rest.find('=');
    const std::string name = rest.substr(0, equals);
    const CommandLineOption* option = impl.find_long_option(name);
    if (option == nullptr)
        throw std::runtime_error("unrecognized option '" + element + "'");
    // An option that takes no argument ignores any "=value", so "--help=x" is recorded with an
    // empty argument.
    if (option->argument.empty()) {
        impl.add_result(option->key, "");
        return i;
    }
    if (equals != std::string::npos) {
        impl.add_result(option->key, rest.substr(equals + 1));
        return i;
    }
    // The next element is taken as the argument even when it starts with '-'.
    if (i + 1 >= argc)
        throw std::runtime_error("option '" + element + "' requires an argument");
    impl.add_result(option->key, argv[i + 1]);
    return i + 1;
}

// Cluster of option letters argv[i] ("-abc"); an argument is only ever the
// next element, never the rest of the cluster.
int parse_cluster(CommandLineImpl& impl, int argc, char** argv, int i)
{
    const std::string element = argv[i];
    for (std::size_t at = 1; at < element.size(); ++at) {
        const char letter = element[at];
        // The cast maps letters above 127 to keys 128 to 255, and it keeps a letter from ever
        // matching a help line's negative key.
        const CommandLineOption* option = impl.find_option(static_cast<unsigned char>(letter));
        if (option == nullptr)
            throw std::runtime_error(std::string("invalid option -- ") + letter);
        if (option->argument.empty()) {
            impl.add_result(option->key, "");
            continue;
        }
        // "-ab x", with b taking an argument, records x for b; "-bx", or "-b" as the last element,
        // throws.
        if (at + 1 < element.size() || i + 1 >= argc) {
            throw std::runtime_error(std::string("option requires an argument -- ") + letter);
        }
        impl.add_result(option->key, argv[i + 1]);
        return i + 1;
    }
    return i;
}

std::string option_part(const CommandLineOption& option)
{
    // snprintf cuts a long name that does not fit to 255 characters plus the terminator.
    char buffer[kHelpPartBuffer];
    if (is_letter_key(option.key) && !option.long_name.empty()) {
        std::snprintf(buffer, sizeof buffer, "-%c, --%s", option.key, option.long_name.c_str());
    } else if (is_letter_key(option.key)) {
        std::snprintf(buffer, sizeof buffer, "-%c", option.key);
    } else {
        std::snprintf(buffer, sizeof buffer, "--%s", option.long_name.c_str());
    }
    return buffer;
}

std::string argument_part(const CommandLineOption& option)
{
    if (option.argument.empty())
        return "";
    char buffer[kHelpPartBuffer];
    // The argument follows a space for a letter-only option ("-o FILE") and an '=' otherwise ("-o,
    // --output=FILE").
    std::snprintf(buffer, sizeof buffer, option.long_name.empty() ? " %s" : "=%s",
                  option.argument.c_str());
    return buffer;
}

}  // namespace

void CommandLineImpl::add_usage(const std::string& text)
{
    options.push_back({CommandLine::usage_key, text, "", "", true});
}

void CommandLineImpl::add_group(const std::string& title)
{
    options.push_back({CommandLine::group_key, title, "", "", true});
}

void CommandLineImpl::add_text(const std::string& text)
{
    options.push_back({CommandLine::text_key, text, "", "", true});
}

void CommandLineImpl::add_option(int key, const std::string& long_name,
                                 const std::string& argument_name, const std::string& help,
                                 bool visible)
{
    options.push_back({key, help, long_name, argument_name, visible});
}

void CommandLineImpl::parse(int argc, char** argv)
{
    // No program name (argc 0, as an exec with an empty argument vector
    // gives): nothing to record and nothing to parse.
    program_name = argc > 0 ? argv[0] : "";
    for (int i = 1; i < argc; ++i) {
        const std::string element = argv[i];
        // From here on an element has at least two characters, so reading element[1] below stays
        // in bounds.
        if (element.empty() || element[0] != '-' || element == "-") {
            add_result(CommandLine::non_option_key, element);
        } else if (element == "--") {
            for (++i; i < argc; ++i)
                add_result(CommandLine::non_option_key, argv[i]);
        } else if (element[1] == '-') {
            i = parse_long_option(*this, argc, argv, i);
        } else {
            i = parse_cluster(*this, argc, argv, i);
        }
    }
    // Results pile up over repeated parses; the cursor goes past all of them, so the first next()
    // wraps to the first result.
    current = results.size();
}

bool CommandLineImpl::next()
{
    // With two results and the cursor at 2 after parse, next gives 0 (true), 1 (true), 2 (false),
    // then 0 again.
    if (!current || *current >= results.size()) {
        current = 0;
        return !results.empty();
    }
    ++*current;
    return *current < results.size();
}

int CommandLineImpl::get_key() const
{
    if (!current || *current >= results.size()) {
        throw std::out_of_range("no command-line result under the cursor");
    }
    return results[*current].key;
}

std::string CommandLineImpl::get_argument() const
{
    if (!current || *current >= results.size()) {
        throw std::out_of_range("no command-line result under the cursor");
    }
    return results[*current].argument;
}

void CommandLineImpl::print_help() const
{
    bool first_usage = true;
    for (std::size_t i = 0; i < options.size(); ++i) {
        const CommandLineOption& entry = options[i];
        if (!entry.visible)
            continue;
        // The first visible usage line gets "Usage: " and later ones get "or:    ", which is as
        // wide.
        if (entry.key == CommandLine::usage_key) {
            std::cout << (first_usage ? "Usage: " : "or:    ") << program_name << " " << entry.help
                      << std::endl;
            first_usage = false;
        } else if (entry.key == CommandLine::group_key || entry.key == CommandLine::text_key) {
            // A blank line comes before each heading or text, but not when it is the table's first
            // entry; a hidden first entry still counts as first.
            if (i != 0)
                std::cout << std::endl;
            std::cout << entry.help << std::endl;
        } else {
            // A negative width is no field at all: nothing is padded.
            const std::ios_base::fmtflags saved = std::cout.flags();
            std::cout << "  " << std::left << std::setw(help_indent)
                      << option_part(entry) + argument_part(entry);
            std::cout.flags(saved);
            std::cout << " " << entry.help << std::endl;
        }
    }
    std::cout << std::endl;
}

void CommandLineImpl::add_result(int key, const std::string& argument)
{
    results.push_back({key, argument});
}

const CommandLineOption* CommandLineImpl::find_option(int key) const
{
    for (const CommandLineOption& option : options) {
        if (option.key == key)
            return &option;
    }
    return nullptr;
}

const CommandLineOption* CommandLineImpl::find_long_option(const std::string& name) const
{
    for (const CommandLineOption& option : options) {
        // The emptiness check keeps help lines and letter-only options from matching an empty
        // name, such as the one "--=x" gives.
        if (!option.long_name.empty() && option.long_name == name)
            return &option;
    }
    return nullptr;
}
