#include "commands/data_file.h"

#include <cstdio>

#include "commands/arguments.h"
#include "commands/data_points_reader.h"
#include "core/file_search.h"

namespace kelvorin {

void read_data_file(Session& session, char* argument) {
    PlotSettings& settings = session.settings;
    argument = skip_blanks(argument);
    if (*argument == '\0') {
        session.messages.show_message(msg::kDataFileNameMissing);
        return;
    }
    const std::string name(argument);
    // A name longer than the recorded field is refused whole: a shortened
    // name would make SAVE write the wrong file.
    if (name.size() > kMaxDataFileName) {
        session.messages.show_message(msg::kUnableToOpenDataFile);
        return;
    }
    // "-" is the command input, which the console hands over when it can
    // (batch mode's standard input while a command file runs); it stays open.
    FileHandle file;
    std::FILE* input = nullptr;
    if (name == "-") {
        input = session.console().take_input_for_data();
    } else {
        file = open_file_to_read(name, ".DAT", session.search_directory);
        input = file.get();
    }
    if (input == nullptr) {
        session.messages.show_message(msg::kUnableToOpenDataFile);
        return;
    }
    // The file is read whole before anything changes: a refused file leaves
    // the earlier points, their count and their name as they were.
    const DataPoints read = read_data_points(input, kMaxPoints);
    file.reset();
    if (read.more_than_limit) {
        session.messages.show_message(msg::kTooManyDataPoints(static_cast<long>(kMaxPoints)));
        return;
    }
    for (std::size_t row = 0; row < read.x_values.size(); ++row) {
        session.points.x_values[row][0] = read.x_values[row];
        session.points.y_values[row][0] = read.y_values[row];
    }
    settings.data_count = static_cast<std::int32_t>(read.x_values.size());
    settings.data_file_name = name;
    // A file that gave no point (empty, binary, another encoding, only
    // text) is taken, as in any data kind, but said as an error: a batch run
    // must not call an empty plot a success.
    if (settings.data_count == 0) {
        session.messages.show_message(msg::kNoDataValuesRead);
    } else if (!session.command_file_running() || settings.list_on) {
        session.messages.show_message(msg::kDataValuesRead(static_cast<long>(settings.data_count)));
    }
    set_plot_kind(settings, kKindData, kNoSlotKept);
}

}  // namespace kelvorin
