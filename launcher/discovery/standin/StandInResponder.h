// What the stand-in engine answers to one enumeration query: the datagrams to send back to
// the querier, built from its session.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct StandInSession {
    uint8_t applicationGuid[16] = {};
    uint8_t instanceGuid[16] = {};
    std::vector<uint8_t> sessionName;  // UTF-16LE with its NUL: the map name
    std::string gameDescription;       // application reserved data, sent with a NUL
    uint32_t flags = 0;
    uint32_t maxPlayers = 0;
    uint32_t currentPlayers = 0;
    // Test behaviour.
    int answersPerQuery = 1;
    bool answerAnyApplication = false;  // also answer queries that name another application
    bool malformedFirst = false;        // send a set of broken answers before each good one
};

// Empty when the datagram is not a query this session answers (another application's, or
// not a query at all).
std::vector<std::vector<uint8_t>> AnswerQuery(const StandInSession& session, const uint8_t* datagram, size_t size);

// The broken answers sent with malformedFirst. None of them may be taken for a server:
// each has an instance GUID of its own and the session name "MALFORMED".
std::vector<std::vector<uint8_t>> MalformedAnswers(const StandInSession& session, uint16_t payload);

// "{12345678-9ABC-DEF0-1122-334455667788}" (braces optional) to its 16 wire bytes.
bool ParseGuidText(const std::string& text, uint8_t bytes[16]);
std::string FormatGuidText(const uint8_t bytes[16]);
