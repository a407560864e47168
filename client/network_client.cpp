/*
 * Turns server lines into painter calls, canvas clears and console output, and writes local
 * strokes as command text. poll reads one chunk from the socket into receive, which cuts it at
 * line feeds through line_buffer and hands each whole line to process_line. Relayed "client" lines
 * go through the kRelayedCommands table to the painter for their id. send writes to the socket
 * when online and otherwise loops its lines back through process_line, so offline drawing takes
 * the same path as relayed drawing.
 */
#include "client/network_client.h"

#include "client/canvas.h"
#include "client/client_painter.h"
#include "client/controller.h"
#include "client/globals.h"
#include "client/png_name.h"
#include "client/protocol_words.h"
#include "engine/console.h"
#include "options/terminal_text.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <locale>
#include <sstream>
#include <vector>

namespace {

using Words = std::vector<std::string>;

// The default exit hook; set_exit_hook puts it back when given null.
void exit_process(int status)
{
    std::exit(status);
}

NetworkClient::ExitHook exit_hook = exit_process;

// Every caller returns right after this, because a replaced hook may return and the client then
// carries on.
void end_client(int status)
{
    exit_hook(status);
}

// The session may not come back, and no one else holds this client's
// picture as it is: keep it, as F5 would. A save that fails says so itself.
void save_canvas_of_lost_session()
{
    if (!canvas)
        return;
    const std::string file = save_png_under_free_name(*canvas);
    if (!file.empty())
        std::cout << "# connection lost, canvas saved as " << file << std::endl;
}

// Lines from the network reach the terminal only as terminal_text() shows them.
void report_invalid(const std::string& line)
{
    std::cout << "# invalid command: " << terminal_text(line) << std::endl;
}

uint8_t low_byte(const std::string& word)
{
    // The unsigned cast keeps the value modulo 256: 300 gives 44, and -1 gives 255.
    return static_cast<uint8_t>(read_int(word));
}

void show_message(ClientPainter&, const Words& words)
{
    std::string text;
    // Words from the fourth on, each followed by one space: "client 2 message hi there" shows "hi
    // there " with its trailing space, and a line of only three words shows empty text.
    for (size_t i = 3; i < words.size(); ++i) {
        text += words[i];
        text += ' ';
    }
    if (controller)
        controller->print(text);
    else
        std::cout << terminal_text(text) << std::endl;
}

// A relayed line: "client", the id, then the command and its arguments.
struct RelayedCommand {
    const char* name;
    size_t words;  // of the whole line; 0 for "3 or more"
    void (*run)(ClientPainter& painter, const Words& words);
};

// The first entry whose name matches and whose word count fits runs; "dab" needs exactly six
// words, as in "client 3 dab 120 40 55".
const RelayedCommand kRelayedCommands[] = {
    {"stroke_begin", 3, [](ClientPainter& p, const Words&) { p.stroke_begin(); }},
    {"stroke_end", 3, [](ClientPainter& p, const Words&) { p.stroke_end(); }},
    {"set_brush", 4, [](ClientPainter& p, const Words& w) { p.set_brush(w[3]); }},
    {"set_generic_brush", 9,
     [](ClientPainter& p, const Words& w) {
         // Words 3 and 5 are read as integers and words 4, 6, 7 and 8 as floats, in the kind,
         // radius, spikes, hardness, aspect_ratio, angle order that format_stroke_block writes.
         p.set_generic_brush(read_int(w[3]), read_int(w[5]), read_float(w[4]), read_float(w[6]),
                             read_float(w[7]), read_float(w[8]));
     }},
    {"set_opacity", 4, [](ClientPainter& p, const Words& w) { p.set_opacity(low_byte(w[3])); }},
    {"set_tool", 4, [](ClientPainter& p, const Words& w) { p.set_tool(read_int(w[3])); }},
    {"set_color", 6,
     [](ClientPainter& p, const Words& w) {
         p.set_color(Color(low_byte(w[3]), low_byte(w[4]), low_byte(w[5])));
     }},
    {"message", 0, show_message},
    {"dab", 6,
     [](ClientPainter& p, const Words& w) {
         p.dab(read_int(w[3]), read_int(w[4]), read_int(w[5]));
     }},
};

// False when no command of the table takes this line.
bool run_relayed(const Words& words)
{
    // The caller guarantees at least three words. The painter is looked up before the name is
    // matched, so the lookup also happens for lines that then come back false.
    ClientPainter& painter = painter_for(read_int(words[1]));
    for (const RelayedCommand& command : kRelayedCommands) {
        // Names are unique in the table, so a known name with the wrong word count matches no
        // entry and ends in false.
        const bool count_fits =
            command.words == 0 ? words.size() >= 3 : words.size() == command.words;
        if (words[2] == command.name && count_fits) {
            command.run(painter, words);
            return true;
        }
    }
    return false;
}

}  // namespace

NetworkClient::NetworkClient() : socket(nullptr), socket_set(nullptr), discarding(false) {}

NetworkClient::~NetworkClient()
{
    close_connection();
}

void NetworkClient::set_exit_hook(ExitHook hook)
{
    // A null hook puts std::exit back, so exit_hook is never null.
    exit_hook = hook ? hook : exit_process;
}

void NetworkClient::close_connection()
{
    // Both handles are set to null after freeing, so repeated calls, the destructor's included,
    // free nothing twice.
    if (socket_set)
        SDLNet_FreeSocketSet(socket_set);
    socket_set = nullptr;
    if (socket)
        SDLNet_TCP_Close(socket);
    socket = nullptr;
}

void NetworkClient::connect(const char* host, Uint16 port)
{
    // Drops any earlier connection first, so a second connect does not leave the old socket open.
    close_connection();
    IPaddress address;
    if (SDLNet_ResolveHost(&address, host, port) == -1) {
        printf("SDLNet_ResolveHost: %s\n", SDL_GetError());
        // The socket is still null here, so if the hook returns, the client stays offline.
        end_client(1);
        return;
    }
    socket = SDLNet_TCP_Open(&address);
    if (!socket) {
        printf("SDLNet_TCP_Open: %s %s:%d\n", SDL_GetError(), host, port);
        end_client(2);
        return;
    }
    // The handshake goes out before the socket set exists; the server's "version" reply is read
    // later through poll.
    SDLNet_TCP_Send(socket, kHandshakeLine, kHandshakeBytes);

    socket_set = SDLNet_AllocSocketSet(1);
    if (!socket_set) {
        printf("SDLNet_AllocSocketSet: %s\n", SDL_GetError());
        // Closing before ending means a hook that returns leaves online() false rather than a
        // socket without a set.
        close_connection();
        end_client(2);
        return;
    }
    if (SDLNet_AddSocket(socket_set, reinterpret_cast<SDLNet_GenericSocket>(socket)) == -1) {
        printf("SDLNet_AddSocket: %s\n", SDL_GetError());
        close_connection();
        end_client(2);
        return;
    }
}

void NetworkClient::poll()
{
    if (!socket)
        return;
    // A timeout of 0 returns at once, so the main loop never waits on the network.
    const int ready = SDLNet_CheckSockets(socket_set, 0);
    // An error here keeps the connection, and the next poll checks again.
    if (ready == -1) {
        printf("SDLNet_CheckSockets: %s\n", SDL_GetError());
        fflush(stdout);
        perror("SDLNet_CheckSockets");
        return;
    }
    if (ready <= 0 || !SDLNet_SocketReady(socket))
        return;
    char bytes[kReceiveChunkBytes];
    const int count = SDLNet_TCP_Recv(socket, bytes, kReceiveChunkBytes);
    // Zero means the peer closed and a negative count means a failure; both count as a lost
    // session.
    if (count <= 0) {
        // The connection is closed before saving and ending, so if the hook returns, later sends
        // go to the local reader.
        close_connection();
        save_canvas_of_lost_session();
        end_client(1);
        return;
    }
    receive(bytes, static_cast<size_t>(count));
}

void NetworkClient::receive(const char* bytes, size_t count)
{
    const char* p = bytes;
    const char* const end = bytes + count;
    // Each pass takes the bytes up to the next line feed or the end. With "ab\ncd" and an empty
    // buffer, "ab" is carried out and "cd" stays in line_buffer for the next call.
    while (p < end) {
        const char* feed =
            static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
        const size_t length = static_cast<size_t>((feed ? feed : end) - p);
        if (!discarding) {
            // The limit counts the kept part plus this segment, so a line of exactly
            // kMaxReceivedLineBytes is kept. One byte more drops the line with a single error,
            // however many chunks it spans.
            if (line_buffer.size() + length > kMaxReceivedLineBytes) {
                discarding = true;
                line_buffer.clear();
                print_error("Dropped a received line longer than " +
                            std::to_string(kMaxReceivedLineBytes) + " bytes");
            } else {
                line_buffer.append(p, length);
            }
        }
        if (!feed)
            return;
        p = feed + 1;
        // The feed that ends a dropped line only clears the flag; nothing of that line runs.
        if (discarding) {
            discarding = false;
            continue;
        }
        std::string line;
        // Swapping empties line_buffer before the line runs, so the next line starts from nothing.
        line.swap(line_buffer);
        process_line(line);
    }
}

void NetworkClient::send(const std::string& text)
{
    if (socket) {
        const int length = static_cast<int>(text.size());
        // A short or failed send is only reported; the text is not sent again.
        if (SDLNet_TCP_Send(socket, text.data(), length) < length)
            printf("SDLNet_TCP_Send: %s\n", SDL_GetError());
        return;
    }
    // Offline: every complete line goes to the reader as a server would relay it.
    std::string pending;
    // Bytes after the last line feed are never handed on.
    for (const char c : text) {
        if (c != '\n') {
            pending += c;
            continue;
        }
        const Words words = split_words(pending);
        // A lone "clear" goes through unprefixed, as the server sends it. Every other line becomes
        // "client 0 ..." so that painter 0 carries it out; for example, "dab 5 10 20" becomes the
        // six words of a relayed dab.
        if (words.size() == 1 && words[0] == "clear")
            process_line(pending);
        else
            process_line("client 0 " + pending);
        pending.clear();
    }
}

void NetworkClient::process_line(const std::string& line)
{
    const Words words = split_words(line);
    if (words.empty())
        return;
    const std::string& first = words[0];
    // A first word of "#" marks a comment line, which is ignored.
    if (first == "#")
        return;
    if (first == "clear") {
        if (canvas)
            canvas->clear();
        // Painters are reset even when there is no canvas yet.
        reset_painters();
        return;
    }
    if (first == "client") {
        // Fewer than three words cannot name an id and a command, and run_relayed reads words[2].
        if (words.size() < 3 || !run_relayed(words))
            report_invalid(line);
        return;
    }
    if (first == "version") {
        if (words.size() != 2) {
            report_invalid(line);
        } else if (read_int(words[1]) != kProtocolVersion) {
            std::cout << "# version mismatch: " << terminal_text(line) << std::endl;
            std::cout << "# upgrade your tintwell client" << std::endl;
            // If the hook returns, the client goes on with the next line.
            end_client(1);
        }
        return;
    }
    if (first == "your_id") {
        // Only the word count is checked; the id itself is not used here.
        if (words.size() != 2)
            report_invalid(line);
        return;
    }
    // Any other first word is reported and otherwise ignored.
    report_invalid(line);
}

void NetworkClient::send_stroke(const Stroke& stroke, const Brush& brush)
{
    send(format_stroke_block(stroke, brush));
}

std::string format_stroke_block(const Stroke& stroke, const Brush& brush)
{
    // Default stream formatting is %.6g; the classic locale keeps the point
    // whatever locale the user runs.
    std::ostringstream out;
    out.imbue(std::locale::classic());
    const std::string file = brush.filename();
    // A brush with a filename is sent by that name; one without a filename sends its shape numbers
    // instead.
    if (!file.empty()) {
        out << "set_brush " << file << '\n';
    } else {
        const BrushShape& s = brush.shape;
        out << "set_generic_brush " << s.kind << ' ' << s.radius << ' ' << s.spikes << ' '
            << s.hardness << ' ' << s.aspect_ratio << ' ' << s.angle << ' ' << '\n';
    }
    out << "set_tool " << brush.tool << '\n';
    // The int casts write opacity and each colour channel as a decimal number.
    out << "set_opacity " << static_cast<int>(brush.opacity) << '\n';
    out << "set_color " << static_cast<int>(brush.color.r) << ' ' << static_cast<int>(brush.color.g)
        << ' ' << static_cast<int>(brush.color.b) << '\n';
    out << "stroke_begin\n";
    // One dab line per point in the stroke's order, each with its time, x and y.
    for (const Dab& d : stroke.points())
        out << "dab " << d.time << ' ' << d.x << ' ' << d.y << '\n';
    out << "stroke_end\n";
    return out.str();
}
