// The message catalogue: every text the program shows on the message lines,
// written once in message_catalogue.def as a named entry with its kind
// (error or information) and its printf-style format.
//
// Callers name the entry, never the text: msg::kSaveCompleted, or with
// arguments msg::kUnableToOpenFile(name.c_str()), gives a Message that
// Messages shows. The kind travels with the Message to every sink, so batch
// mode fails after an error and --quiet drops information. An entry's format
// is checked against its argument types when the program is compiled, and a
// Message can only be made from an entry.
#pragma once

#include <cstddef>
#include <string>
#include <type_traits>
#include <utility>

#include "core/text_format.h"

namespace kelvorin {

enum class MessageKind : unsigned char { error, information };

// One message ready to show: its entry's kind and the finished text.
class Message {
public:
    // No text: what clearing the message lines passes on.
    Message() = default;
    MessageKind kind() const { return kind_; }
    bool is_error() const { return kind_ == MessageKind::error; }
    const std::string& text() const { return text_; }

private:
    template <typename...>
    friend class MessageEntry;
    Message(MessageKind kind, std::string text) : kind_(kind), text_(std::move(text)) {}

    MessageKind kind_ = MessageKind::information;
    std::string text_;
};

namespace message_format {

// The conversion a format must use for an argument type: 'd' int, 'l' long,
// 'f' double, 's' const char*, 'c' char.
template <typename T>
consteval char conversion_for() {
    if constexpr (std::is_same_v<T, int>) return 'd';
    else if constexpr (std::is_same_v<T, long>) return 'l';
    else if constexpr (std::is_same_v<T, double>) return 'f';
    else if constexpr (std::is_same_v<T, const char*>) return 's';
    else if constexpr (std::is_same_v<T, char>) return 'c';
    else return '?';
}

// True when the conversions of format are, in order, exactly those listed.
consteval bool conversions_match(const char* format, const char* expected) {
    for (const char* p = format; *p != '\0'; ++p) {
        if (*p != '%') continue;
        ++p;
        if (*p == '%') continue;
        while (*p == '-' || *p == '+' || *p == ' ' || *p == '#' || *p == '0') ++p;
        while ((*p >= '0' && *p <= '9') || *p == '.') ++p;
        const bool long_size = *p == 'l';
        if (long_size) ++p;
        char conversion = '?';
        switch (*p) {
        case 'd':
        case 'i': conversion = long_size ? 'l' : 'd'; break;
        case 'e':
        case 'E':
        case 'f':
        case 'g':
        case 'G': conversion = 'f'; break;
        case 's': conversion = long_size ? '?' : 's'; break;
        case 'c': conversion = long_size ? '?' : 'c'; break;
        default: return false;
        }
        if (*expected != conversion) return false;
        ++expected;
    }
    return *expected == '\0';
}

// Not constexpr: an entry whose format does not fit its argument types calls
// it while being built at compile time, which stops the compilation there.
void format_does_not_match_arguments();

}  // namespace message_format

// A catalogue entry taking arguments of types Args.
template <typename... Args>
class MessageEntry {
public:
    consteval MessageEntry(MessageKind kind, const char* format) : kind_(kind), format_(format) {
        constexpr char conversions[] = {message_format::conversion_for<Args>()..., '\0'};
        if (!message_format::conversions_match(format, conversions))
            message_format::format_does_not_match_arguments();
    }
    constexpr MessageKind kind() const { return kind_; }
    constexpr const char* format() const { return format_; }

    // The catalogue's own texts hold no control characters, so any in the
    // finished text came with an argument (a name or a title as typed or
    // read): it is shown in visible form.
    Message operator()(Args... args) const
        requires(sizeof...(Args) > 0)
    {
        return {kind_, visible_text(format_text(format_, args...))};
    }
    // An entry without arguments is its message.
    operator Message() const
        requires(sizeof...(Args) == 0)
    {
        return {kind_, format_};
    }

private:
    MessageKind kind_;
    const char* format_;
};

namespace msg {
#define KELVORIN_MESSAGE(name, kind, format, ...) \
    inline constexpr MessageEntry<__VA_ARGS__> name{MessageKind::kind, format};
#include "core/message_catalogue.def"
#undef KELVORIN_MESSAGE
}  // namespace msg

// Every entry by name, for checks over the whole catalogue.
struct CatalogueRow {
    const char* name;
    MessageKind kind;
    const char* format;
};

inline constexpr CatalogueRow kMessageCatalogue[] = {
#define KELVORIN_MESSAGE(name, kind, format, ...) {#name, MessageKind::kind, format},
#include "core/message_catalogue.def"
#undef KELVORIN_MESSAGE
};

}  // namespace kelvorin
