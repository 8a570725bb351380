#pragma once

#include <string>
#include <vector>

#include "engine/ui/control.hpp"
#include "services/room_record.hpp"

namespace zorps {

class Button;
class HBoxContainer;
class ItemList;
class Label;
class LineEdit;
class Net;
class VBoxContainer;

// Where real-time online play starts: the lobby's room list, hosting on the local network,
// joining by address, from the list or through the public relay, readying, chat, and the way
// into the match once it starts. Drives Net and keeps nothing of the online game but the
// player's ready toggle.
class LobbyScreen : public Control {
public:
    static constexpr const char* SCENE_PATH = "scenes/menus/lobby";
    // Narrower windows show the chat under the rooms instead of in a third column.
    static constexpr double WIDE_WINDOW = 1000.0;
    static constexpr double COLUMN_GAP = 18.0;

    LobbyScreen();
    static void register_screen();

    void enter_tree() override;
    void process(double dt) override;
    void unhandled_input(const InputEvent& event) override;

    Label* status_label() const { return _status; }
    ItemList* room_list() const { return _rooms; }
    LineEdit* name_field() const { return _name; }
    LineEdit* address_field() const { return _address; }
    LineEdit* port_field() const { return _port; }
    Button* quick_match_button() const { return _quick; }
    Button* host_button() const { return _host; }
    Button* join_button() const { return _join; }
    Button* ready_button() const { return _ready_button; }
    Button* back_button() const { return _back; }
    Button* refresh_button() const { return _refresh; }
    LineEdit* chat_entry() const { return _chat_entry; }
    Button* send_button() const { return _send; }
    Label* chat_log() const { return _chat_log; }
    bool is_ready() const { return _ready; }
    // The room each list item stands for, in list order.
    const std::vector<RoomRecord>& listed_rooms() const { return _listed; }

    // The port field's number; 7777 when it holds none.
    int port_value() const;
    // "%s  (%s/%s)" and the relay mark, as the list shows a room.
    static std::string room_label(const RoomRecord& room);
    static bool is_relay_room(const RoomRecord& room);

private:
    Net* _net() const;
    void _connect_signals(Net& net);
    void _set_status(const std::string& text);
    void _take_name();
    void _on_refresh();
    void _on_quick_match();
    void _on_host();
    void _on_join();
    void _on_ready();
    void _on_send();
    void _on_back();
    void _on_lobby_updated(const std::vector<RoomRecord>& rooms);
    void _on_roster_changed(int ready, int connected);
    void _on_match_started();
    void _show_ready();
    void _fit_columns();

    Label* _status = nullptr;
    HBoxContainer* _columns = nullptr;
    VBoxContainer* _side = nullptr;
    Control* _chat_panel = nullptr;
    ItemList* _rooms = nullptr;
    LineEdit* _name = nullptr;
    LineEdit* _address = nullptr;
    LineEdit* _port = nullptr;
    Button* _quick = nullptr;
    Button* _host = nullptr;
    Button* _join = nullptr;
    Button* _ready_button = nullptr;
    Button* _back = nullptr;
    Button* _refresh = nullptr;
    LineEdit* _chat_entry = nullptr;
    Button* _send = nullptr;
    Label* _chat_log = nullptr;
    std::vector<RoomRecord> _listed;
    bool _ready = false;
    bool _focus_pending = false;
    bool _connected_signals = false;
    bool _connected_layout = false;
};

}  // namespace zorps
