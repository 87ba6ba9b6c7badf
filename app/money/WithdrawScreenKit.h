// WithdrawScreenKit: the pieces the withdrawal screens share: their texts
// (tables "quilm", "tobrek", "varsk"), the title-and-field rows, the small
// notes above them, trimming a field in place, and the manager's working
// dictionary. Free functions; main thread.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/Geometry.h"

class BQTitleAndTextField;
namespace plat::ui {
class Button;
class Label;
class TextField;
class View;
}  // namespace plat::ui

namespace withdrawkit {

inline constexpr double kRowHeight = 39;
inline constexpr double kFirstRowTop = 38;
inline constexpr double kRowSpace = 10;
inline constexpr double kButtonSpace = 22;
inline constexpr double kNoteFont = 12;
inline constexpr double kSide = 15;

std::string quilm(const char* key);
std::string tobrek(const char* key);
std::string varsk(const char* key);

// A full-width row at `top` of `parent`.
std::shared_ptr<BQTitleAndTextField> addRow(plat::ui::View& parent, double top, const std::string& title,
                                            const std::string& placeholder);
// A 12 pt note in the rows' title colour whose bottom is 2 pt above `rowTop`.
std::shared_ptr<plat::ui::Label> addNote(plat::ui::View& parent, double rowTop, const std::string& text);
// The field's text trimmed of white space, written back.
std::string trimIn(plat::ui::TextField& field);
// Whether the field holds any text.
bool filled(const BQTitleAndTextField& row);
// Touches taken or ignored (a request runs).
void setTakesTouches(plat::ui::Button& button, bool on);

}  // namespace withdrawkit
