/*
 * Keeps one record for each started voice and fills in its stop time later; playing() copies out
 * those still open.
 */
#include "engine/audio/null_audio_device.hpp"

namespace zorps {

void NullAudioDevice::voice_started(const AudioVoiceNotice& n) { _records.push_back(Record{n, -1.0, false}); }

void NullAudioDevice::voice_stopped(const AudioVoiceNotice& n, bool ended_by_itself) {
    // Searching newest first closes the latest open record when a voice number comes back; a stop
    // without one changes nothing.
    for (auto it = _records.rbegin(); it != _records.rend(); ++it) {
        if (it->start.voice == n.voice && it->playing()) {
            it->stopped_at = n.time;
            it->ended_by_itself = ended_by_itself;
            return;
        }
    }
}

std::vector<NullAudioDevice::Record> NullAudioDevice::playing() const {
    std::vector<Record> out;
    for (const auto& r : _records)
        if (r.playing()) out.push_back(r);
    return out;
}

}  // namespace zorps
