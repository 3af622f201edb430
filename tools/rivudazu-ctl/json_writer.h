// json_writer.h - the --json output: objects and arrays built as text, with
// strings escaped so that any byte the registry or a driver hands us stays
// valid JSON.
#ifndef RIVUDAZU_CTL_JSON_WRITER_H
#define RIVUDAZU_CTL_JSON_WRITER_H

#include <string>

// A JSON string literal for text (bytes above 0x7E are written as \u00XX,
// that is read as Latin-1).
std::string JsonString(const std::string &text);

class JsonObject {
public:
    JsonObject &Add(const char *key, const std::string &rawJson);
    JsonObject &AddString(const char *key, const std::string &text);
    JsonObject &AddNumber(const char *key, long long number);
    JsonObject &AddBool(const char *key, bool value);
    JsonObject &AddNull(const char *key);
    // A result code as key (the number, as before) and keyHex ("0x70044007"),
    // the form the header, the docs and the trace use.
    JsonObject &AddResultCode(const char *key, unsigned long code);
    std::string Text() const { return "{" + body_ + "}"; }

private:
    std::string body_;
};

class JsonArray {
public:
    JsonArray &Add(const std::string &rawJson);
    std::string Text() const { return "[" + body_ + "]"; }

private:
    std::string body_;
};

#endif  // RIVUDAZU_CTL_JSON_WRITER_H
