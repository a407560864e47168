/*
 * Each CommandLine call is forwarded unchanged to the CommandLineImpl it owns, which holds the
 * option table, the parse results and the cursor. The header sees only a declaration of that type,
 * so the destructor has to be defined here.
 */
#include "options/command_line.h"

#include "options/command_line_impl.h"

CommandLine::CommandLine() : impl(std::make_unique<CommandLineImpl>()) {}

// Here, where CommandLineImpl is complete.
CommandLine::~CommandLine() = default;

void CommandLine::add_usage(const std::string& text)
{
    impl->add_usage(text);
}

void CommandLine::add_group(const std::string& title)
{
    impl->add_group(title);
}

void CommandLine::add_text(const std::string& text)
{
    impl->add_text(text);
}

void CommandLine::add_option(int key, const std::string& long_name,
                             const std::string& argument_name, const std::string& help,
                             bool visible)
{
    impl->add_option(key, long_name, argument_name, help, visible);
}

void CommandLine::set_help_indent(int width)
{
    // print_help uses this as the field width of each option's "-x, --name=ARG" part,
    // left-aligned; a negative width pads nothing.
    impl->help_indent = width;
}

void CommandLine::parse(int argc, char** argv)
{
    impl->parse(argc, argv);
}

bool CommandLine::next()
{
    return impl->next();
}

int CommandLine::get_key()
{
    return impl->get_key();
}

std::string CommandLine::get_argument()
{
    return impl->get_argument();
}

void CommandLine::print_help()
{
    impl->print_help();
}
