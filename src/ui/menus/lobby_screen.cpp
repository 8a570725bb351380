/*
 * Builds the online lobby once, in the constructor, then passes button presses to Net and shows
 * what Net's signals report. Layout and Net signals are hooked up on entering the tree, with flags
 * that keep a later entry from connecting them twice. A refresh brings rooms back through a
 * signal; hosting or joining leads to readying, and a roster change on the server starts the
 * match. The match signal then hands over to Game. The visible room list and the stored records
 * share one order, which is how a selected row finds its room.
 */
#include "ui/menus/lobby_screen.hpp"

#include <charconv>
#include <memory>

#include "engine/input/input_map.hpp"
#include "engine/net/net_error.hpp"
#include "engine/scene/input_event.hpp"
#include "engine/scene/scene_tree.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/gui_system.hpp"
#include "engine/ui/h_box_container.hpp"
#include "engine/ui/item_list.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/line_edit.hpp"
#include "engine/ui/panel_container.hpp"
#include "engine/ui/scroll_container.hpp"
#include "engine/ui/v_box_container.hpp"
#include "services/audio_bus.hpp"
#include "services/game.hpp"
#include "services/net.hpp"
#include "services/screens.hpp"
#include "services/services.hpp"
#include "services/settings.hpp"
#include "ui/menu_backdrop.hpp"
#include "ui/zorps_theme.hpp"

namespace zorps {

namespace {

// Strips spaces and tabs from both ends and keeps those inside: " a b " has its first other
// character at 1 and its last at 3, so 3 characters are kept. Blank text returns early, because
// there is no first position to count from.
std::string trimmed(const std::string& s) {
    const std::size_t first = s.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

Label* caption(VBoxContainer& column, const char* text, const char* name) {
    auto* label = column.add_child(std::make_unique<Label>(text, name));
    label->add_theme_font_size_override("font_size", 15);
    return label;
}

LineEdit* field(VBoxContainer& column, const char* name, const std::string& placeholder, int max_length) {
    auto* edit = column.add_child(std::make_unique<LineEdit>(name));
    edit->set_placeholder(placeholder);
    edit->set_max_length(max_length);
    edit->set_custom_minimum_size({280.0, 36.0});
    return edit;
}

// Returns the inner column, not the panel around it, so rows can be added directly. A caller that
// needs the panel takes the column's parent.
VBoxContainer* panel_column(Control& row, const char* name, double min_width, bool expand) {
    auto* panel = row.add_child(std::make_unique<PanelContainer>(std::string(name) + "Panel"));
    panel->set_custom_minimum_size({min_width, 0.0});
    panel->set_size_flags_vertical(size_flags::EXPAND_FILL);
    if (expand) panel->set_size_flags_horizontal(size_flags::EXPAND_FILL);
    auto* column = panel->add_child(std::make_unique<VBoxContainer>(name));
    column->set_size_flags_horizontal(size_flags::EXPAND_FILL);
    return column;
}

std::string error_text(int code) { return net_error_text(code); }

}  // namespace

// Net is not looked up here, only in handlers and on entering the tree. The widgets exist from
// here on, so the handlers use their pointers without null checks.
LobbyScreen::LobbyScreen() : Control("LobbyScreen") {
    MenuBackdrop::add_to(*this);
    auto* page = add_child(std::make_unique<VBoxContainer>("Page"));
    page->set_anchors_preset(LayoutPreset::FULL_RECT);
    page->set_offsets(28.0, 20.0, -28.0, -20.0);
    _status = page->add_child(std::make_unique<Label>("", "Status"));
    _status->set_horizontal_alignment(HAlign::CENTER);
    _status->set_autowrap(true);
    _status->add_theme_font_size_override("font_size", 20);

    auto* row = page->add_child(std::make_unique<HBoxContainer>("Columns"));
    row->set_size_flags_vertical(size_flags::EXPAND_FILL);
    row->add_theme_constant_override("separation", COLUMN_GAP);
    _columns = row;

    VBoxContainer* connection = panel_column(*row, "Connection", 300.0, false);
    auto* heading = connection->add_child(std::make_unique<Label>("DIVEZUV", "Heading"));
    heading->set_horizontal_alignment(HAlign::CENTER);
    heading->add_theme_font_size_override("font_size", 34);
    caption(*connection, "Your name", "NameCaption");
    _name = field(*connection, "Name", "Scientist", 32);
    caption(*connection, "Address", "AddressCaption");
    _address = field(*connection, "Address", "host or IP (empty: lan)", 120);
    caption(*connection, "Port", "PortCaption");
    _port = field(*connection, "Port", "7777", 5);
    _port->set_text(std::to_string(Net::ENET_PORT));
    _quick = connection->add_child(std::make_unique<Button>("Quick Match (Public)", "QuickMatch"));
    _host = connection->add_child(std::make_unique<Button>("Host LAN (ENet)", "Host"));
    _join = connection->add_child(std::make_unique<Button>("Join LAN Address", "Join"));
    _ready_button = connection->add_child(std::make_unique<Button>("Ready Up", "Ready"));
    _back = connection->add_child(std::make_unique<Button>("Back", "Back"));

    // This middle column starts with the rooms alone and expands both ways, so the chat panel can
    // be moved in below them.
    _side = row->add_child(std::make_unique<VBoxContainer>("Side"));
    _side->set_size_flags_horizontal(size_flags::EXPAND_FILL);
    _side->set_size_flags_vertical(size_flags::EXPAND_FILL);
    _side->add_theme_constant_override("separation", COLUMN_GAP);
    VBoxContainer* rooms = panel_column(*_side, "Rooms", 280.0, true);
    auto* rooms_heading = rooms->add_child(std::make_unique<Label>("Rooms", "RoomsHeading"));
    rooms_heading->add_theme_font_size_override("font_size", 24);
    auto* room_scroll = rooms->add_child(std::make_unique<ScrollContainer>("RoomScroll"));
    room_scroll->set_horizontal_enabled(false);
    room_scroll->set_size_flags_vertical(size_flags::EXPAND_FILL);
    _rooms = room_scroll->add_child(std::make_unique<ItemList>("RoomList"));
    _rooms->set_size_flags_horizontal(size_flags::EXPAND_FILL);
    _refresh = rooms->add_child(std::make_unique<Button>("Refresh", "Refresh"));

    VBoxContainer* chat = panel_column(*row, "Chat", 300.0, true);
    // Keeps the whole panel, since _fit_columns() moves the frame together with the log and the
    // entry row.
    _chat_panel = chat->parent_control();
    auto* chat_heading = chat->add_child(std::make_unique<Label>("Chat", "ChatHeading"));
    chat_heading->add_theme_font_size_override("font_size", 24);
    auto* chat_scroll = chat->add_child(std::make_unique<ScrollContainer>("ChatScroll"));
    chat_scroll->set_horizontal_enabled(false);
    chat_scroll->set_size_flags_vertical(size_flags::EXPAND_FILL);
    _chat_log = chat_scroll->add_child(std::make_unique<Label>("", "ChatLog"));
    _chat_log->set_autowrap(true);
    _chat_log->set_custom_minimum_size({260.0, 0.0});
    _chat_log->add_theme_font_size_override("font_size", 15);
    auto* entry_row = chat->add_child(std::make_unique<HBoxContainer>("EntryRow"));
    _chat_entry = entry_row->add_child(std::make_unique<LineEdit>("ChatEntry"));
    _chat_entry->set_placeholder("Say something");
    _chat_entry->set_max_length(240);
    _chat_entry->set_size_flags_horizontal(size_flags::EXPAND_FILL);
    _chat_entry->set_custom_minimum_size({200.0, 36.0});
    _send = entry_row->add_child(std::make_unique<Button>("Send", "Send"));

    _refresh->pressed.connect(handle(), [this] { _on_refresh(); });
    _quick->pressed.connect(handle(), [this] { _on_quick_match(); });
    _host->pressed.connect(handle(), [this] { _on_host(); });
    _join->pressed.connect(handle(), [this] { _on_join(); });
    _ready_button->pressed.connect(handle(), [this] { _on_ready(); });
    _send->pressed.connect(handle(), [this] { _on_send(); });
    // Enter in the chat field takes the same path as the Send button.
    _chat_entry->text_submitted.connect(handle(), [this](const std::string&) { _on_send(); });
    _back->pressed.connect(handle(), [this] { _on_back(); });
}

void LobbyScreen::register_screen() {
    Screens::register_screen(SCENE_PATH, [] { return std::make_unique<LobbyScreen>(); });
}

Net* LobbyScreen::_net() const { return services::net(*this); }

// Moves the chat panel between the row and the side column. A window 999 wide puts it under the
// rooms; at 1000 it is the third column again.
void LobbyScreen::_fit_columns() {
    if (tree() == nullptr || _chat_panel == nullptr) return;
    // Under the rooms in a window too narrow for three columns, beside them otherwise.
    const bool narrow = GuiSystem::of(*tree()).window_size().x < WIDE_WINDOW;
    Node* want = narrow ? static_cast<Node*>(_side) : static_cast<Node*>(_columns);
    // Already in the right place, so a resize that doesn't cross the limit leaves the panel
    // attached.
    if (_chat_panel->parent() == want) return;
    // Removing the child hands over its ownership, so it must be given to the new parent or the
    // chat would be destroyed here. The same nodes are reused, so _chat_log and _chat_entry stay
    // valid and keep their text.
    std::unique_ptr<Node> chat = _chat_panel->parent()->remove_child(_chat_panel);
    want->add_child(std::move(chat));
}

// May run again when the screen is entered again: theme, name, rooms and focus are renewed each
// time, while the two flags limit the signal connections to one set.
void LobbyScreen::enter_tree() {
    Control::enter_tree();
    set_theme(ZorpsTheme::make_theme());
    ZorpsTheme::apply_large_buttons(*this, 48.0);
    _fit_columns();
    if (!_connected_layout && tree() != nullptr) {
        _connected_layout = true;
        GuiSystem::of(*tree()).visible_area_changed.connect(handle(), [this] { _fit_columns(); });
    }
    if (Net* net = _net()) {
        _name->set_text(net->player_name);
        // Without a Net the flag stays false, so the next entry tries again.
        if (!_connected_signals) _connect_signals(*net);
    }
    _on_refresh();
    // Focus is left to the next process() call, which clears the flag so that it is set once per
    // entry and doesn't pull the player back to the first button on later frames.
    _focus_pending = true;
}

// Routes Net's signals to this screen. The caller checks the flag set here; connecting a second
// time would, for one, write each chat message twice.
void LobbyScreen::_connect_signals(Net& net) {
    _connected_signals = true;
    const NodeHandlePtr me = handle();
    net.lobby_updated.connect(me, [this](const std::vector<RoomRecord>& rooms) { _on_lobby_updated(rooms); });
    net.connected_to_match.connect(me, [this] {
        if (Net* n = _net()) n->announce_name();
        _set_status("Connected. Press Ready Up when you are set.");
    });
    // A lost connection also drops the ready toggle, so the button reads "Ready Up" again and the
    // next press means ready rather than unready.
    net.disconnected_from_match.connect(me, [this] {
        _ready = false;
        _show_ready();
        _set_status("Disconnected from DiveZUV.");
    });
    net.ready_roster_changed.connect(me, [this](int ready, int connected) { _on_roster_changed(ready, connected); });
    // Stores the config in the same Game field that _on_roster_changed() fills when this side is
    // the server.
    net.match_config_received.connect(me, [this](const nlohmann::json& config) {
        if (Game* game = services::game(*this)) game->online_match_config = config;
    });
    net.match_started.connect(me, [this] { _on_match_started(); });
    // The log is a single label whose text grows by one line per message. _on_send() writes
    // nothing to it, so the player's own lines also show up only through this signal.
    net.chat_message.connect(me, [this](const std::string& from, const std::string& text) {
        _chat_log->set_text(_chat_log->text() + from + ": " + text + "\n");
    });
}

void LobbyScreen::process(double) {
    if (!_focus_pending) return;
    _focus_pending = false;
    ZorpsTheme::focus_first_button(*this);
}

// The cancel action leaves the lobby just as the Back button does. The event is marked as handled
// first, while the tree is known to be there, because _on_back() may change the screen.
void LobbyScreen::unhandled_input(const InputEvent& event) {
    if (tree() == nullptr || !tree()->extension<InputMap>().event_is_action_pressed(event, "ui_cancel")) return;
    tree()->set_input_as_handled();
    _on_back();
}

void LobbyScreen::_set_status(const std::string& text) { _status->set_text(text); }

// The whole trimmed text has to be a number: " 8000 " gives 8000, while "80a" stops short of the
// end and falls back to the default port, as do an empty field and a number too large for an int.
int LobbyScreen::port_value() const {
    const std::string text = trimmed(_port->text());
    int port = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), port);
    if (ec != std::errc() || end != text.data() + text.size()) return Net::ENET_PORT;
    return port;
}

// Either sign is enough: the relay flag or the host name "relay".
bool LobbyScreen::is_relay_room(const RoomRecord& room) { return room.relay || room.host == "relay"; }

std::string LobbyScreen::room_label(const RoomRecord& room) {
    std::string label = room.name + "  (" + std::to_string(room.players) + "/" + std::to_string(room.max_players) + ")";
    if (is_relay_room(room)) label += "  ·  PUBLIC RELAY";
    return label;
}

// Hands the typed name to Net before an action that uses it. What is saved is Net's copy, read
// back after the call, and settings are written only when that differs from the stored name.
void LobbyScreen::_take_name() {
    Net* net = _net();
    if (net == nullptr) return;
    net->set_player_name(_name->text());
    // The name is kept for the next visit, as the player typed it.
    Settings* settings = services::settings(*this);
    if (settings != nullptr && settings->player_name != net->player_name) {
        settings->player_name = net->player_name;
        settings->save_settings();
    }
}

void LobbyScreen::_on_refresh() {
    // Set before the request, so that a room list arriving during the call can replace this text
    // with its own.
    _set_status("Refreshing rooms…");
    if (Net* net = _net()) net->refresh_lobby();
}

// Starts from unready, whatever was toggled before. An error of 0 only means that the attempt has
// begun; the connected signal reports success later.
void LobbyScreen::_on_quick_match() {
    Net* net = _net();
    if (net == nullptr) return;
    _take_name();
    _ready = false;
    _show_ready();
    const int error = net->join_public_relay();
    _set_status(error != 0 ? "Could not reach DiveZUV relay: " + error_text(error) : "Connecting to public DiveZUV…");
}

// Hosts first and publishes the room only if that worked, so a failed start lists no room. The
// port is read once, so the one hosted, shown and published is the same.
void LobbyScreen::_on_host() {
    Net* net = _net();
    if (net == nullptr) return;
    _take_name();
    const int port = port_value();
    const int error = net->host_match(port, Net::MAX_PLAYERS, false);
    if (error != 0) {
        _set_status("Could not host: " + error_text(error));
        return;
    }
    _set_status("Hosting LAN on UDP " + std::to_string(port) + " — Ready Up when friends join");
    const std::string address = trimmed(_address->text());
    // An empty address field is published as "lan". The room's name uses Net's player name, which
    // _take_name() has just updated.
    net->publish_room(net->player_name + "'s culture", address.empty() ? "lan" : address, port, "intermediate", 1, false);
}

// Picks the target in a fixed order: a selected relay room wins even over a typed address, then
// the typed address, then the selected room's host, and its address if the host is empty.
void LobbyScreen::_on_join() {
    Net* net = _net();
    if (net == nullptr) return;
    _take_name();
    const int index = _rooms->selected();
    // No selection, or an index past the records, gives null. The pointer leads into _listed,
    // which the next lobby update replaces, so it must not be kept beyond this call.
    const RoomRecord* room = index >= 0 && index < static_cast<int>(_listed.size()) ? &_listed[static_cast<std::size_t>(index)] : nullptr;
    if (room != nullptr && is_relay_room(*room)) {
        const int error = net->join_public_relay();
        _set_status(error != 0 ? "Relay join failed: " + error_text(error) : "Joining public relay…");
        return;
    }
    std::string address = trimmed(_address->text());
    if (address.empty() && room != nullptr) {
        address = !room->host.empty() ? room->host : room->address;
        // Copies the port only if the room's raw data named one; otherwise the field keeps its
        // number. This must come before the join below, which reads the port back from the field.
        if (room->raw.contains("port")) _port->set_text(std::to_string(room->port));
    }
    const int error = net->join_match(address, port_value());
    _set_status(error != 0 ? "Could not join: " + error_text(error) : "Joining " + address + "…");
}

// Toggles readiness, which needs a peer. The name is sent to Net before the ready state, and the
// button then offers the opposite action.
void LobbyScreen::_on_ready() {
    Net* net = _net();
    if (net == nullptr || !net->peer) {
        _set_status("Connect first (Quick Match or Host/Join).");
        return;
    }
    _take_name();
    _ready = !_ready;
    net->set_ready(_ready);
    _show_ready();
    _set_status(_ready ? "Ready — waiting for opponent…" : "Not ready");
}

void LobbyScreen::_show_ready() { _ready_button->set_text(_ready ? "Unready" : "Ready Up"); }

// Blank text is neither sent nor cleared.
void LobbyScreen::_on_send() {
    const std::string text = trimmed(_chat_entry->text());
    if (text.empty()) return;
    if (Net* net = _net()) net->broadcast_chat(text);
    _chat_entry->set_text("");
}

// Leaves the match before opening the menu. The lookups go through this screen, so the step that
// changes screens comes last.
void LobbyScreen::_on_back() {
    if (AudioBus* bus = services::audio_bus(*this)) bus->play_sfx("ui_click");
    if (Net* net = _net()) net->disconnect_match();
    if (Game* game = services::game(*this)) game->open_main_menu();
}

// Replaces records and list items together and in the same order; _on_join() uses the selected row
// as an index into _listed, so sorting or filtering only one of them would join the wrong room.
void LobbyScreen::_on_lobby_updated(const std::vector<RoomRecord>& rooms) {
    _listed = rooms;
    _rooms->clear();
    for (const RoomRecord& room : rooms) _rooms->add_item(room_label(room));
    _set_status(std::to_string(rooms.size()) + " room(s) · Quick Match uses the public relay");
}

// Only the server starts the match, and only once: one ready player does nothing, the second
// starts it, and later roster changes stop at match_in_progress.
void LobbyScreen::_on_roster_changed(int ready, int) {
    Net* net = _net();
    if (net == nullptr || !net->is_server || ready < 2 || net->match_in_progress) return;
    _set_status("Both ready — starting match…");
    const nlohmann::json config = net->build_match_config();
    // Stored before begin_match(), so that the config is already in place if the match signal
    // arrives during that call.
    if (Game* game = services::game(*this)) game->online_match_config = config;
    net->begin_match(config);
}

// The change to the match happens here, on Net's signal, and not where the server begins it.
void LobbyScreen::_on_match_started() {
    _set_status("Match starting…");
    if (Game* game = services::game(*this)) game->start_online_match();
}

}  // namespace zorps
