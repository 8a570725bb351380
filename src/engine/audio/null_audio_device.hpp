#pragma once

#include <vector>

#include "engine/audio/audio_device.hpp"

namespace zorps {

// Silence, for tests, the dedicated server and machines without sound. Keeps a record of what
// was played, on which bus, and when it stopped.
class NullAudioDevice final : public AudioDevice {
public:
    struct Record {
        AudioVoiceNotice start;
        double stopped_at = -1.0;  // -1 while still playing
        bool ended_by_itself = false;

        bool playing() const { return stopped_at < 0.0; }
        // Seconds it sounded; -1 while still playing.
        double duration() const { return playing() ? -1.0 : stopped_at - start.time; }
    };

    const char* name() const override { return "null"; }
    bool open(AudioServer& /*server*/) override { return true; }
    void close() override {}
    bool pulls() const override { return false; }

    void voice_started(const AudioVoiceNotice& n) override;
    void voice_stopped(const AudioVoiceNotice& n, bool ended_by_itself) override;

    const std::vector<Record>& records() const { return _records; }
    // Records still playing.
    std::vector<Record> playing() const;
    void clear() { _records.clear(); }

private:
    std::vector<Record> _records;
};

}  // namespace zorps
