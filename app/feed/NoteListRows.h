// NoteListRows: what the note lists (a user's learning notes, a record's
// notes) do once the server deleted an entry: find the entry again, since
// the list may have changed while the request ran, and take its row out of
// the table. Main thread.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include <json/value.h>

namespace plat::ui {
class TableView;
class TableViewCell;
class View;
}  // namespace plat::ui

namespace notelistrows {

// The index of the entry whose `key` text is `id`: `row` while it still is
// there, else the first such entry; none when the list holds none.
std::optional<Json::ArrayIndex> findEntry(const Json::Value& list, const char* key, const std::string& id,
                                          Json::ArrayIndex row);

// Takes row `at` out of the table with the fade, after hiding its delete
// decoration when it was the last row (`left` entries remain); true when
// the table is then shorter than the screen below the navigation bar, so
// the list asks for its next page a moment later.
bool removeRow(plat::ui::TableView& table, Json::ArrayIndex at, Json::ArrayIndex left,
               const std::function<plat::ui::View*(plat::ui::TableViewCell&)>& decoration);

// How long a list left short waits before it asks for its next page.
inline constexpr float kRefillDelay = 0.5f;

}  // namespace notelistrows
