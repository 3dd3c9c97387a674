// What the music and video executors share: the platform plays the media, the executor puts that
// playback under the action rules and tells the platform of every change through the message hub
// (one message type per change), and it listens on the hub for the platform's reports about its
// playback while it lives.
//
// The hub handler holds no pointer to the executor: it carries the executor's id and finds it
// again through the entity that a report names, so a report that arrives after the executor has
// gone finds nothing.
#pragma once

#include <cstdint>
#include <string>

#include "engine/animation/base_executor.h"
#include "engine/base/bridge/map_data.h"

namespace ae {

class MediaExecutor : public BaseExecutor {
public:
    // The message types of one kind: what it sends and the range of reports it reads.
    struct Messages {
        int play;
        int pause;
        int resume;
        int stop;
        int first_report;
        int last_report;
    };

    explicit MediaExecutor(const Messages& messages) : _messages(messages) {}
    // Tells the platform to stop a playback it started, without a completion callback (the entity
    // is being torn down), and leaves the hub.
    ~MediaExecutor() override;

    void run(uint32_t id) override;
    void stop(uint32_t id) override;
    void resume(uint32_t id) override;
    void pause(uint32_t id) override;

    MapData get_play_info() const { return _play_info; }
    void set_play_info(const MapData& info) { _play_info = info; }
    const MapData& get_play_request() const { return _play_request; }

    // A report from the platform, for whichever live executor of this kind it names. Reports with
    // an id that is not a decimal number, a target that is not an entity of the current scene, or
    // an id of no executor of this kind there are ignored.
    static void dispatch_report(const Messages& messages, uint32_t own_id, int type, const MapData& data);

protected:
    // The kind's answer to a report that names this executor.
    virtual void on_report(uint32_t id, int type, const MapData& data) = 0;
    // The request keys both kinds write: "id" as decimal text and "target" from the record.
    void write_request(const ExecutorParam& record, const std::string& url, int32_t loop, float delay,
                       int32_t from_time, int32_t is_remote);
    void send(int type) const;
    // The play message: from then on the platform is told to stop when the executor goes.
    void send_play();

    MapData _play_request;
    MapData _play_info;

private:
    const Messages _messages;
    int _handler_id = 0;
    bool _listening = false;
    bool _playing_sent = false;
    bool _stop_sent = false;
};

// "id" as the decimal text of a non-zero 32-bit id; 0 when it is anything else.
uint32_t parse_report_id(const MapData& data);

}  // namespace ae
