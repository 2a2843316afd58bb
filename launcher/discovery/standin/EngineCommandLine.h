// Reads the engine command line the launcher composes, in either of its forms:
//   server: qx_3da.exe [-i ][-dedicated ] -ltx user_net.ltx -external -start
//           Server(<map>/<GameType>[/<option>=<n>...]) client(localhost[/name=<player>])
//   client: qx_3da.exe [-i ] -ltx user_net.ltx -external -start
//           Server(<level>/deathmatch) client(<host>[/name=<player>])
// Pieces are not quoted, so names may hold blanks; a map name may even hold "/".
#pragma once

#include <string>

struct EngineCommandLine {
    enum Form { UNRECOGNISED, SERVER, CLIENT };
    Form form = UNRECOGNISED;
    bool dontCatchInput = false;  // -i
    bool dedicated = false;       // -dedicated
    std::string map;              // server form: the map; client form: the level to join
    std::string gameType;         // "Deathmatch", "TeamDeathmatch", "ArtefactHunt"; "deathmatch"
    std::string gameDescription;  // everything after the map: game type and its option pieces
    std::string host;             // client(...) up to its first "/"
    std::string playerName;       // from "/name=", empty when absent
};

// args: the command line without the program name. Never fails: what does not match either
// form comes back UNRECOGNISED.
EngineCommandLine ParseEngineCommandLine(const std::string& args);
