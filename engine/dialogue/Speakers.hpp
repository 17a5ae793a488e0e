#pragma once
// The table of dialogue characters: who may speak in the scripts, the name shown on the say
// dialog's plate, its colour and the portraits. One JSON file for the whole game:
//
//   { "speakers": [
//       { "id": "シグルド", "name": "シグルド", "color": "#e8a040",
//         "portraits": { "default": "portraits/sigurd.png", "angry": "portraits/sigurd_angry.png" } },
//       { "id": "兵士", "name": "", "color": "#ffffff" } ] }
//
// `id` is what a script writes before the colon ("シグルド: ..."). An empty `name` means the plate
// shows the id. `color` is "#RRGGBB" or "#RRGGBBAA" (white when absent); `portraits` is optional.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.hpp"
#include "engine/dialogue/Program.hpp"

namespace ke::dialogue {

struct Speaker {
    std::string id;
    std::string displayName;  // may be empty: show `id` instead
    Color nameColor = Color::white();
    std::map<std::string, std::string> portraits;  // portrait name -> image path

    const std::string& plateName() const { return displayName.empty() ? id : displayName; }
    const std::string* portrait(std::string_view name) const;  // nullptr when it has none by that name
};

class SpeakerTable {
public:
    // Reads a table; problems (bad JSON, duplicate ids, bad colours) are added to `errors` and
    // give nullopt.
    static std::optional<SpeakerTable> parse(std::string_view json, std::string_view fileName,
                                             std::vector<Error>& errors);
    static std::optional<SpeakerTable> load(const std::filesystem::path& path, std::vector<Error>& errors);

    const Speaker* find(std::string_view id) const;
    const std::vector<Speaker>& speakers() const { return _speakers; }
    void add(Speaker speaker) { _speakers.push_back(std::move(speaker)); }

    // The speakers of `program` missing from the table, as errors at their first line.
    std::vector<Error> validate(const Program& program) const;

private:
    std::vector<Speaker> _speakers;
};

// "#RRGGBB" or "#RRGGBBAA".
std::optional<Color> parseColor(std::string_view text);

}  // namespace ke::dialogue
