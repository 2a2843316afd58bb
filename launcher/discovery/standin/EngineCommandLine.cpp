/*
 * Takes an engine command line apart into an EngineCommandLine. The text is cut at the first
 * "-start ": flags are read before it, and the server and client parts behind it are separated
 * from the right, because map names may contain the separators. The form is decided last, so each
 * early return leaves it UNRECOGNISED, though flags may already be set.
 */
#include "EngineCommandLine.h"

#include <cstring>
#include <vector>

// The option pieces the server form can carry after its game type.
static bool isOptionPiece(const std::string& piece)
{
    // Only the prefix counts; the value after "=" is not checked.
    static const char* const keys[] = {"fraglimit=", "timelimit=", "ffire=", "anum=", "ardelta=", "astime="};
    for (const char* key : keys)
        if (piece.compare(0, std::strlen(key), key) == 0)
            return true;
    return false;
}

static std::vector<std::string> split(const std::string& text, char separator)
{
    // Starting with one piece means the result is never empty, and neighbouring separators yield
    // empty pieces: "a//b" gives three.
    std::vector<std::string> pieces(1);
    for (char c : text) {
        if (c == separator)
            pieces.emplace_back();
        else
            pieces.back() += c;
    }
    return pieces;
}

EngineCommandLine ParseEngineCommandLine(const std::string& args)
{
    EngineCommandLine line;
    size_t start = args.find("-start ");
    if (start == std::string::npos)
        return line;
    for (const std::string& flag : split(args.substr(0, start), ' ')) {
        if (flag == "-i")
            line.dontCatchInput = true;
        if (flag == "-dedicated")
            line.dedicated = true;
    }
    std::string spec = args.substr(start + 7);
    while (!spec.empty() && spec.back() == ' ')
        spec.pop_back();
    while (!spec.empty() && spec.front() == ' ')
        spec.erase(0, 1);

    // Server(<server part>) client(<client part>): the client part is the last one, so a
    // map name may contain parentheses.
    static const char SERVER[] = "Server(";
    static const char CLIENT[] = ") client(";
    size_t client = spec.rfind(CLIENT);
    // The prefix test runs first, so back() is not reached on an empty spec.
    if (spec.compare(0, sizeof SERVER - 1, SERVER) != 0 || client == std::string::npos || client < sizeof SERVER - 1 ||
        spec.back() != ')')
        return line;
    std::string serverPart = spec.substr(sizeof SERVER - 1, client - (sizeof SERVER - 1));
    size_t clientBegin = client + sizeof CLIENT - 1;
    std::string clientPart = spec.substr(clientBegin, spec.size() - 1 - clientBegin);

    // From the right: option pieces, then the game type; the rest is the map.
    std::vector<std::string> pieces = split(serverPart, '/');
    size_t typeAt = pieces.size();
    // For "a/b/Deathmatch/ffire=100" typeAt goes from 4 to 3 here and to 2 below, giving the map
    // "a/b" and the description "Deathmatch/ffire=100".
    while (typeAt > 0 && isOptionPiece(pieces[typeAt - 1]))
        --typeAt;
    if (typeAt < 2)
        return line;  // no map and game type
    --typeAt;
    line.gameType = pieces[typeAt];
    for (size_t i = 0; i < typeAt; ++i)
        line.map += (i > 0 ? "/" : "") + pieces[i];
    line.gameDescription = serverPart.substr(line.map.size() + 1);

    size_t slash = clientPart.find('/');
    line.host = clientPart.substr(0, slash);
    if (slash != std::string::npos) {
        std::string rest = clientPart.substr(slash);
        if (rest.compare(0, 6, "/name=") == 0)
            line.playerName = rest.substr(6);
    }

    // Letter case tells the forms apart: "Deathmatch" hosts, "deathmatch" joins. A server type
    // with a host other than localhost stays UNRECOGNISED, as does a client line with option
    // pieces or -dedicated.
    bool serverType =
        line.gameType == "Deathmatch" || line.gameType == "TeamDeathmatch" || line.gameType == "ArtefactHunt";
    if (serverType && line.host == "localhost")
        line.form = EngineCommandLine::SERVER;
    else if (line.gameType == "deathmatch" && typeAt + 1 == pieces.size() && !line.dedicated)
        line.form = EngineCommandLine::CLIENT;
    return line;
}
