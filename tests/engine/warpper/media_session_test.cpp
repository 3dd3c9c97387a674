// Media sessions with the platform's side recorded.
#include <gtest/gtest.h>

#include <string>

#include "engine/animation/media_executor.h"
#include "engine/base/bridge/map_data.h"
#include "engine/system/world/frame_picture_component.h"
#include "engine/system/world/frame_renderer_param.h"
#include "engine/warpper/ar_media_session.h"
#include "session_fixture.h"
#include "support/recording_port.h"

namespace ae::test {
namespace {

// The mask bit of a frame renderer record for start_number; the sequence test checks it against
// whether that key was in the parameters.
constexpr uint32_t k_start_number_bit = 1u << 1;

class MediaSessionTest : public SessionTest {
protected:
    // Relative media paths resolve against the fixture's directory, so a local path turns into a
    // different string once resolved.
    MediaSessionTest() { ResourceManager::get_instance()->set_base_path(dir.path()); }

    ARMediaController* controller(Entity* entity) { return node(entity)->get_media_controller(); }
    static const FrameRendererParam* sequence_record(const ARMediaSession* session) {
        return dynamic_cast<const FrameRendererParam*>(session->get_executor_param());
    }

    RecordingPort port;
    // Member initialisers run before the constructor body, so the speaker exists before the base
    // path is set.
    Entity* speaker = add_box("speaker");
};

TEST_F(MediaSessionTest, AnAudioSessionAnnouncesItsSourceAtCreation) {
    struct Case {
        const char* path;
        int is_remote;
        bool resolved;
        int sent_remote;
    };
    // The remote URL is sent unchanged with is_remote 1, and the local path is resolved with
    // is_remote 0. An is_remote of 5 counts as remote: the path is sent as given and the flag is
    // sent as 1.
    const Case cases[] = {{"https://example.org/a.mp3", 1, false, 1},
                          {"music/a.mp3", 0, true, 0},
                          {"music/b.mp3", 5, false, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        port.sent.clear();
        MapData params;
        params.put_int("is_remote", c.is_remote);
        ARMediaSession* session = controller(speaker)->create_media_session("audio", c.path, &params);
        ASSERT_NE(session, nullptr);
        // The source message goes out at creation, before play, and the session stays unstarted.
        ASSERT_EQ(port.sent.size(), 1u) << "sent before any play";
        EXPECT_EQ(port.sent[0].type, 1014);
        const std::string expected = c.resolved ? ResourceManager::get_instance()->get_resource_path(c.path) : c.path;
        EXPECT_EQ(port.sent[0].data.get_string("url"), expected);
        EXPECT_EQ(port.sent[0].data.get_int_or("is_remote", -1), c.sent_remote);
        EXPECT_FALSE(session->is_started());
    }
    // Without this, the resolved case could not tell a resolved path from an unresolved one.
    EXPECT_NE(ResourceManager::get_instance()->get_resource_path("music/a.mp3"), "music/a.mp3");
}

TEST_F(MediaSessionTest, RefusalsMakeNoSessionAndSayWhy) {
    MapData params;
    struct Case {
        const char* type;
        const char* path;
        const MapData* params;
        const char* line;
    };
    // Each refusal is identified by its logged line: an empty path, an unknown type (the empty
    // type included) and a null parameter table.
    const Case cases[] = {{"audio", "", &params, "media path can not be empty"},
                          {"gif", "a.gif", &params, "wrong media type: gif"},
                          {"", "a.mp3", &params, "wrong media type: "},
                          {"audio", "a.mp3", nullptr, "needs a parameter table"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        LogCapture log;
        port.sent.clear();
        EXPECT_EQ(controller(speaker)->create_media_session(c.type, c.path, c.params), nullptr);
        EXPECT_TRUE(log.contains(c.line));
        EXPECT_TRUE(port.sent.empty());
    }
    // None of the refused attempts left a session on the controller.
    EXPECT_TRUE(controller(speaker)->get_sessions().empty());
}

TEST_F(MediaSessionTest, AnImageSequenceMarksOnlyTheKeysItWasGiven) {
    struct Case {
        bool with_start;
        int start_number;
        bool marked;
    };
    // Without start_number the record keeps 0 and the bit stays clear, but giving 0 explicitly
    // sets it; only the mask says whether the key was given.
    const Case cases[] = {{false, 0, false}, {true, 3, true}, {true, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start_number);
        MapData params;
        params.put_int("repeat_count", 0);
        if (c.with_start) params.put_int("start_number", c.start_number);
        ARMediaSession* session = controller(speaker)->create_media_session("image_sequence", "res/fire.png", &params);
        ASSERT_NE(session, nullptr);
        const FrameRendererParam* record = sequence_record(session);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->start_number, c.start_number);
        EXPECT_EQ((record->get_mask() & k_start_number_bit) != 0, c.marked);
        EXPECT_EQ(record->repeat_count, 0) << "reaches the record unchanged";
        // Neither buffer_volume nor fps is in the parameters, so 5 and 30 are what the record
        // holds when they are left unset.
        EXPECT_EQ(record->buffer_volume, 5);
        EXPECT_EQ(record->fps, 30);
        EXPECT_EQ(session->get_property_int("texture_id"), -1) << "the node is no media node";
        EXPECT_EQ(session->get_property_string("media_type"), "image_sequence");
    }
}

TEST_F(MediaSessionTest, StatusKeysFollowThePlatformUntilTheEnd) {
    MapData params;
    ARMediaSession* session = controller(speaker)->create_media_session("audio", "a.mp3", &params);
    ASSERT_NE(session, nullptr);
    // Only duration, play status and play progress follow the platform; the buffer keys stay at
    // their initial values throughout.
    auto expect_status = [&](int duration, const char* status, float progress) {
        EXPECT_EQ(session->get_property_int("duration"), duration);
        EXPECT_EQ(session->get_property_string("play_status"), status);
        EXPECT_FLOAT_EQ(session->get_property_float("play_progress"), progress);
        EXPECT_EQ(session->get_property_string("buffer_status"), "unstarted");
        EXPECT_FLOAT_EQ(session->get_property_float("buffer_progress"), 0.0f);
    };
    expect_status(0, "unstarted", 0.0f);
    session->play();
    const unsigned int id = session->session_id();
    auto* player = dynamic_cast<MediaExecutor*>(speaker->get_executor(id));
    ASSERT_NE(player, nullptr);
    MapData info;
    info.put_string("duration", "1200");
    info.put_string("play_status", "playing");
    info.put_string("play_progress", "0.25");
    // A non-numeric buffer progress leaves the key at 0.
    info.put_string("buffer_progress", "abc");
    player->set_play_info(info);
    expect_status(1200, "playing", 0.25f);
    EXPECT_EQ(node(speaker)->get_audio_play_info(id).get_string("play_status"), "playing");
    EXPECT_EQ(node(speaker)->get_video_play_info(id).get_size(), 0) << "not a video";
    session->stop();
    // Stepping the world lets the stop take effect; once the session is invalidated, every status
    // key reads its initial value again.
    step(speaker, 16, 2);
    ASSERT_TRUE(session->is_invalidated());
    expect_status(0, "unstarted", 0.0f);
}

TEST_F(MediaSessionTest, JumpMovesOnlyAnImageSequenceAndOnlyWithinItsRange) {
    auto* picture = static_cast<FramePictureComponent*>(speaker->add_component(COMPONENT_FRAME_PICTURE));
    MapData params;
    params.put_int("start_number", 0);
    params.put_int("end_number", 2);
    // One parameter table, with frames 0 to 2, serves both sessions; the audio session has no use
    // for the range.
    ARMediaSession* sequence = controller(speaker)->create_media_session("image_sequence", "res/fire.png", &params);
    ARMediaSession* audio = controller(speaker)->create_media_session("audio", "a.mp3", &params);
    ASSERT_NE(sequence, nullptr);
    ASSERT_NE(audio, nullptr);
    sequence->play();
    audio->play();
    ASSERT_NE(sequence->session_id(), 0u);
    sequence->jump(2);
    EXPECT_EQ(picture->last_shown, 2);
    // Frame 7 lies past end_number 2, so the shown frame stays 2; an audio jump never reaches the
    // picture component either.
    sequence->jump(7);
    EXPECT_EQ(picture->last_shown, 2) << "out of range";
    audio->jump(1);
    EXPECT_EQ(picture->last_shown, 2);
    EXPECT_NE(audio->session_id(), 0u);
}

}  // namespace
}  // namespace ae::test
