// orva-fire as a process on cameras, pipes, folders and pictures, and every output that it has beside the usual ones.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdio.h>

#include <filesystem>
#include <regex>

#include "apps/orva_fire/check.h"
#include "tests/apps/example_clips.h"
#include "tests/apps/fake_camera.h"
#include "tests/apps/pictures.h"
#include "tests/apps/run_program.h"

namespace {

using namespace apps_test;
namespace fs = std::filesystem;

program_result orva_fire_on(std::vector<std::string> words, const program_setting& setting = {}) {
    words.insert(words.begin(), {ORVA_FIRE_PROGRAM, "detect"});
    return run_program(words, setting);
}

std::vector<std::string> files_like(const std::string& folder, const std::string& pattern) {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (std::regex_match(entry.path().filename().string(), std::regex(pattern))) {
            found.push_back(entry.path().string());
        }
    }
    return found;
}

TEST(orva_fire_live, looks_at_a_camera_until_it_is_asked_to_stop) {
    const temporary_folder folder;
    fake_camera camera({burning_clip(folder, "a.mp4"), after_clip::fall_silent, "viewer", "secret#1"});
    program_setting setting;
    setting.until = "\"event\":\"start\"";
    setting.environment = {"ORVA_FIRE_PASSWORD=secret#1"};
    const program_result result = orva_fire_on(
        {camera.address("viewer"), "-o", folder.file("out"), "--events", "-", "--camera", "gate"}, setting);
    EXPECT_EQ(result.exit_code, 10) << result.errors;
    EXPECT_FALSE(says(result, "secret")) << result.errors;
    const auto events = json_lines(result.output);
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events.front()["event"], "start");
    EXPECT_EQ(events.front()["camera"], "gate");
    EXPECT_TRUE(events.front().contains("time"));
    EXPECT_EQ(events.back()["event"], "end");
    EXPECT_EQ(events.back()["reason"], "input ended");
    const auto videos = files_like(folder.file("out"), "annotated-[0-9]{8}T[0-9]{6}Z\\.mp4");
    ASSERT_EQ(videos.size(), 1u);
    EXPECT_GE(pictures_in(videos[0]), 51);
    EXPECT_EQ(files_like(folder.file("out"), "event-[0-9]{8}T[0-9]{6}Z-0001-(start|largest)\\.jpg").size(), 2u);
    for (const auto& file : fs::recursive_directory_iterator(folder.file("out"))) {
        if (!file.is_regular_file()) continue;
        EXPECT_EQ(read_file(file.path()).find("secret#1"), std::string::npos) << file.path();
    }
}

TEST(orva_fire_live, goes_on_after_the_camera_hung_up_and_begins_anew) {
    const temporary_folder folder;
    fake_camera camera({burning_clip(folder, "a.mp4"), after_clip::hang_up, "", ""});
    program_setting setting;
    setting.until = "\"id\":2";
    const program_result result = orva_fire_on(
        {camera.address(), "-o", folder.file("out"), "--events", "-", "--no-video", "--retry", "0.05"}, setting);
    EXPECT_EQ(result.exit_code, 10) << result.errors;
    EXPECT_TRUE(says(result, "trying again in 0.05 s")) << result.errors;
    bool lost = false;
    for (const auto& event : json_lines(result.output)) {
        lost |= event["event"] == "end" && event["id"] == 1 && event["reason"] == "source lost";
    }
    EXPECT_TRUE(lost) << result.output;
}

TEST(orva_fire_live, says_that_a_silent_camera_gives_no_picture) {
    const temporary_folder folder;
    fake_camera camera({burning_clip(folder, "a.mp4", 20), after_clip::fall_silent, "", ""});
    program_setting setting;
    setting.until = "\"event\":\"trouble\"";
    const program_result result = orva_fire_on({camera.address(), "-o", folder.file("out"), "--events", "-"}, setting);
    EXPECT_EQ(result.exit_code, 0) << result.errors;
    bool absent = false;
    for (const auto& event : json_lines(result.output))
        absent |= event["event"] == "trouble" && event["reason"] == "absent";
    EXPECT_TRUE(absent) << result.output;
}

TEST(orva_fire_live, ends_with_3_when_the_camera_refuses_the_password) {
    const temporary_folder folder;
    fake_camera camera({burning_clip(folder, "a.mp4", 20), after_clip::hang_up, "viewer", "right"});
    write_file(folder.file("password"), "wrong-one\n");
    const program_result result =
        orva_fire_on({camera.address("viewer"), "--password-file", folder.file("password"), "-o", folder.file("out")});
    EXPECT_EQ(result.exit_code, 3);
    EXPECT_TRUE(says(result, "refused the user or the password")) << result.errors;
    EXPECT_FALSE(says(result, "wrong-one")) << result.errors;
    EXPECT_FALSE(fs::exists(folder.file("out")));
}

TEST(orva_fire_live, refuses_a_password_in_the_address_with_2) {
    const program_result result = orva_fire_on({"rtsp://me:secret@127.0.0.1:9/x"});
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_TRUE(says(result, "--password-file")) << result.errors;
    EXPECT_FALSE(says(result, "secret")) << result.errors;
}

TEST(orva_fire_live, stops_while_it_waits_for_a_camera) {
    const temporary_folder folder;
    for (const int signal : {SIGINT, SIGTERM}) {
        program_setting setting;
        setting.until = "trying again";
        setting.signal = signal;
        const program_result result = orva_fire_on({"rtsp://127.0.0.1:9/x", "-o", folder.file("out")}, setting);
        EXPECT_EQ(result.exit_code, 3) << result.errors;
        EXPECT_TRUE(says(result, "no picture")) << result.errors;
    }
}

// --- pipes, folders, pictures ----------------------------------------------------------------------------------------

TEST(orva_fire_pipe, gives_the_events_of_the_file) {
    const temporary_folder folder;
    program_setting setting;
    setting.input = burning_clip(folder, "a.mkv");
    const program_result piped =
        orva_fire_on({"-", "-o", folder.file("out"), "--events", "-", "--camera", "a", "--no-video"}, setting);
    const program_result read =
        orva_fire_on({folder.file("a.mkv"), "-o", folder.file("out"), "--events", "-", "--no-video"});
    EXPECT_EQ(piped.exit_code, 10) << piped.errors;
    EXPECT_EQ(piped.output, read.output);
}

TEST(orva_fire_pipe, of_a_camera_has_the_time_of_day) {
    const temporary_folder folder;
    program_setting setting;
    setting.input = burning_clip(folder, "a.mkv");
    const program_result result =
        orva_fire_on({"-", "--live", "-o", folder.file("out"), "--events", "-", "--no-video"}, setting);
    EXPECT_EQ(result.exit_code, 10) << result.errors;
    for (const auto& event : json_lines(result.output)) EXPECT_TRUE(event.contains("time"));
}

TEST(orva_fire_folder, looks_at_each_video_and_names_the_damaged_one) {
    const temporary_folder folder;
    fs::create_directory(folder.file("in"));
    (void)burning_clip(folder, "in/b.mkv");
    (void)burning_clip(folder, "in/c.mkv", 20);
    write_file(folder.file("in/a.mp4"), "no video");
    const program_result result =
        orva_fire_on({folder.file("in"), "-o", folder.file("out"), "--events", "-", "--no-video"});
    EXPECT_EQ(result.exit_code, 3) << result.errors;
    EXPECT_TRUE(says(result, "3 of 3 videos, 1 with fire reported, 1 with errors")) << result.errors;
    for (const auto& event : json_lines(result.output)) EXPECT_EQ(event["camera"], "b");
    EXPECT_TRUE(fs::exists(folder.file("out/b.mkv/event-0001-start.jpg")));
    EXPECT_EQ(orva_fire_on({folder.file("in"), "--events", folder.file("e")}).exit_code, 2);
}

TEST(orva_fire_folder, of_pictures_is_one_video) {
    const temporary_folder folder;
    fs::create_directory(folder.file("in"));
    for (int i = 0; i < 70; ++i) {
        clip_recipe recipe;
        recipe.path = folder.file("in/p" + std::to_string(i) + ".png");
        recipe.codec = "png";
        recipe.format = AV_PIX_FMT_RGB24;
        recipe.width = 160;
        recipe.height = 120;
        recipe.times = {0};
        recipe.paint = [i](int, AVFrame& picture) {
            paint(picture, 0, 0, 160, 120, {30, 30, 30});
            const int size = 24 + 8 * (i * 7 % 5);
            paint(picture, 100 - size / 2, 60 - size / 2, size, size, k_flame);
        };
        make_clip(recipe);
    }
    const program_result result = orva_fire_on({folder.file("in"), "-o", folder.file("out"), "--events", "-"});
    EXPECT_EQ(result.exit_code, 10) << result.errors;
    EXPECT_EQ(pictures_in(folder.file("out/annotated.mp4")), 70);
}

// --- outputs ---------------------------------------------------------------------------------------------------------

TEST(orva_fire_outputs, stream_the_video_to_a_player) {
    const temporary_folder folder;
    const program_result result =
        orva_fire_on({burning_clip(folder, "a.mkv"), "-o", folder.file("out"), "--video", "-", "--no-snapshots"});
    EXPECT_EQ(result.exit_code, 10) << result.errors;
    write_file(folder.file("stream.mkv"), result.output);
    EXPECT_EQ(pictures_in(folder.file("stream.mkv")), 80);
    EXPECT_FALSE(fs::exists(folder.file("out/annotated.mp4")));
    EXPECT_TRUE(files_like(folder.file("out"), "event-.*").empty());
}

TEST(orva_fire_outputs, hold_the_boxes_of_every_picture) {
    const temporary_folder folder;
    const program_result result =
        orva_fire_on({burning_clip(folder, "a.mkv"), "--frames", folder.file("frames"), "--no-video", "--no-events",
                      "--no-snapshots", "--no-report", "-o", folder.file("out")});
    EXPECT_EQ(result.exit_code, 10) << result.errors;
    EXPECT_FALSE(fs::exists(folder.file("out")));
    const auto frames = json_lines(read_file(folder.file("frames")));
    ASSERT_EQ(frames.size(), 80u);
    for (int i = 0; i < 80; ++i) {
        EXPECT_EQ(frames[static_cast<size_t>(i)]["frame"], i);
        EXPECT_EQ(frames[static_cast<size_t>(i)]["passed"], true);
    }
    EXPECT_TRUE(frames[10]["boxes"].empty());
    EXPECT_EQ(frames[79]["boxes"].at(0)["zone"], "picture");
}

TEST(orva_fire_outputs, start_a_program_for_every_event) {
    const temporary_folder folder;
    const program_result result =
        orva_fire_on({burning_clip(folder, "a.mkv"), "-o", folder.file("out"), "--no-video", "--on-event-timeout", "60",
                      "--on-event", "sh -c 'cat >> \"$0\"; test -d \"$ORVA_FIRE_FOLDER\"' " + folder.file("got")});
    EXPECT_EQ(result.exit_code, 10) << result.errors;
    EXPECT_EQ(read_file(folder.file("got")), read_file(folder.file("out/events.jsonl")));
    EXPECT_FALSE(says(result, "warning")) << result.errors;
}

TEST(orva_fire_outputs, name_a_program_that_cannot_be_started_and_go_on) {
    const temporary_folder folder;
    const program_result result = orva_fire_on(
        {burning_clip(folder, "a.mkv"), "-o", folder.file("out"), "--no-video", "--on-event", "/no/such/program"});
    EXPECT_EQ(result.exit_code, 10) << result.errors;
    EXPECT_TRUE(says(result, "'/no/such/program' cannot be started")) << result.errors;
}

TEST(orva_fire_outputs, name_the_zones_of_a_file) {
    const temporary_folder folder;
    write_file(folder.file("zones.json"), R"({"zones": [
        {"name": "heap", "grade": 85, "rectangles": [{"x": "50%", "y": "25%", "width": "50%", "height": "50%"}]},
        {"name": "door", "rectangles": [{"x": 0, "y": 0, "width": 80, "height": 240}]}]})");
    const program_result result = orva_fire_on({burning_clip(folder, "a.mkv"), "-o", folder.file("out"), "--no-video",
                                                "--events", "-", "--zones", folder.file("zones.json")});
    EXPECT_EQ(result.exit_code, 10) << result.errors;
    for (const auto& event : json_lines(result.output)) {
        EXPECT_EQ(event["zone"], "heap");
        EXPECT_EQ(event["grade"], 85);
    }
    const program_result tiled = orva_fire_on({folder.file("a.mkv"), "-o", folder.file("out"), "--no-video", "--tiles",
                                               "2x1", "--confirm", "0.4", "--cooldown", "2", "--max-age", "10"});
    EXPECT_EQ(tiled.exit_code, 10) << tiled.errors;
    // 70 of the 80 pictures are too few for 2 seconds of reports.
    const program_result unconfirmed =
        orva_fire_on({folder.file("a.mkv"), "-o", folder.file("out"), "--no-video", "--confirm", "2"});
    EXPECT_EQ(unconfirmed.exit_code, 0) << unconfirmed.errors;
}

TEST(orva_fire_outputs, are_closed_properly_when_a_file_is_interrupted) {
    const temporary_folder folder;
    program_setting setting;
    setting.until = "\"event\":\"start\"";
    setting.signal = SIGINT;
    const program_result result =
        orva_fire_on({burning_clip(folder, "a.mkv", 2000), "-o", folder.file("out"), "--events", "-"}, setting);
    EXPECT_EQ(result.exit_code, 3) << result.errors;
    EXPECT_TRUE(says(result, "stopped by a signal")) << result.errors;
    EXPECT_EQ(json_lines(result.output).back()["event"], "end");
    const int held = pictures_in(folder.file("out/annotated.mp4"));
    EXPECT_GE(held, 51);
    EXPECT_LT(held, 2000);
}

TEST(orva_fire_outputs, are_refused_standard_output_twice) {
    EXPECT_EQ(orva_fire_on({"a.mp4", "--events", "-", "--video", "-"}).exit_code, 2);
}

TEST(orva_fire_rate, below_10_a_second_is_warned_of) {
    const temporary_folder folder;
    const program_result result =
        orva_fire_on({burning_clip(folder, "a.mkv", 160), "-o", folder.file("out"), "--no-video", "--fps", "4"});
    EXPECT_TRUE(says(result, "the detector gets 4.0 pictures a second")) << result.errors;
}

// --- drill and check -------------------------------------------------------------------------------------------------

// A grey room in which nothing happens but a slow square.
std::string calm_clip(const temporary_folder& folder) {
    clip_recipe recipe;
    recipe.path = folder.file("calm.mkv");
    recipe.codec = "libx264";
    recipe.times = steady(200, 25);
    recipe.paint = [](int index, AVFrame& picture) {
        paint(picture, 0, 0, 320, 240, {90, 90, 90});
        paint(picture, index % 50, 20, 20, 20, k_blue);
    };
    make_clip(recipe);
    return recipe.path;
}

TEST(orva_fire_drill, follows_a_test_event_through_every_output) {
    const temporary_folder folder;
    write_file(folder.file("zones.json"),
               R"({"zones": [{"name": "left", "rectangles": [{"x": 0, "y": 0, "width": "50%", "height": "100%"}]}]})");
    const std::string clip = calm_clip(folder);
    const program_result result = run_program({ORVA_FIRE_PROGRAM, "drill", clip, "-o", folder.file("out"), "--zones",
                                               folder.file("zones.json"), "--cooldown", "0", "--on-event-timeout", "60",
                                               "--on-event", "sh -c 'cat >> \"$0\"' " + folder.file("got")});
    EXPECT_EQ(result.exit_code, 0) << result.errors;
    EXPECT_TRUE(says(result, "the drill passed")) << result.errors;
    const auto events = json_lines(read_file(folder.file("out/events.jsonl")));
    ASSERT_GE(events.size(), 2u);
    for (const auto& event : events) {
        EXPECT_EQ(event["test"], true);
        EXPECT_EQ(event["zone"], "left");
    }
    EXPECT_EQ(events.back()["event"], "end");
    EXPECT_EQ(events.back()["reason"], "gone") << "the flame goes out";
    EXPECT_EQ(read_file(folder.file("got")), read_file(folder.file("out/events.jsonl")));
    EXPECT_TRUE(fs::exists(folder.file("out/event-0001-start.jpg")));
    EXPECT_GE(pictures_in(folder.file("out/annotated.mp4")), 51);
}

TEST(orva_fire_drill, fails_when_the_flame_is_not_reported) {
    const temporary_folder folder;
    const program_result result =
        run_program({ORVA_FIRE_PROGRAM, "drill", calm_clip(folder), "-o", folder.file("out"), "--seconds", "1"});
    EXPECT_EQ(result.exit_code, 3) << result.errors;
    EXPECT_TRUE(says(result, "the drill failed")) << result.errors;
}

TEST(orva_fire_drill, fails_when_its_command_does) {
    const temporary_folder folder;
    const program_result result = run_program(
        {ORVA_FIRE_PROGRAM, "drill", calm_clip(folder), "-o", folder.file("out"), "--no-video", "--on-event", "false"});
    EXPECT_EQ(result.exit_code, 3) << result.errors;
    EXPECT_TRUE(says(result, "--on-event")) << result.errors;
}

TEST(orva_fire_check, finds_its_own_fire_and_counts_cameras) {
    const program_result result = run_program({ORVA_FIRE_PROGRAM, "check"});
    EXPECT_EQ(result.exit_code, 0) << result.errors;
    for (const char* words : {"self-test  passed", "of 640 x 360", "of 2560 x 1440", "row functions compiled for"}) {
        EXPECT_NE(result.output.find(words), std::string::npos) << result.output;
    }
}

TEST(cameras_sustained, is_rounded_down) {
    // 100 pictures in 1.01 s of a processor: 10.1 ms each, 252.5 ms a second for a camera of 25.
    EXPECT_EQ(orva_fire::cameras_sustained({100, 1.01}, 1, 25), 3);
    EXPECT_EQ(orva_fire::cameras_sustained({100, 1.01}, 4, 25), 15);
    EXPECT_EQ(orva_fire::cameras_sustained({0, 0}, 4, 25), 0);
}

// --- memory ----------------------------------------------------------------------------------------------------------

long resident_kilobytes(pid_t process) {
    const std::string status = read_file("/proc/" + std::to_string(process) + "/status");
    const size_t at = status.find("VmRSS:");
    return at == std::string::npos ? 0 : std::atol(status.c_str() + at + 6);
}

TEST(orva_fire_memory, stays_flat_on_an_endless_stream) {
    const temporary_folder folder;
    clip_recipe recipe;
    recipe.path = folder.file("a.h264");  // may be joined without a seam
    recipe.codec = "libx264";
    recipe.width = 64;
    recipe.height = 48;
    recipe.times = steady(250, 25);
    recipe.paint = [](int index, AVFrame& picture) {
        paint(picture, 0, 0, 64, 48, {90, 90, 90});
        paint(picture, index % 50, 8, 8, 8, k_blue);
    };
    make_clip(recipe);
    const std::string bytes = read_file(recipe.path);
    const std::string command = std::string("exec '") + ORVA_FIRE_PROGRAM + "' detect - --segment 60 -o '" +
                                folder.file("out") + "' > /dev/null 2>&1";
    FILE* program = popen(command.c_str(), "w");
    ASSERT_TRUE(program);
    // The shell replaces itself by the program, so the last child of this process is the one to look at.
    const std::string children = read_file("/proc/self/task/" + std::to_string(getpid()) + "/children");
    const auto process = static_cast<pid_t>(std::atol(children.c_str()));
    long early = 0;
    for (int i = 0; i < 80; ++i) {
        ASSERT_EQ(fwrite(bytes.data(), 1, bytes.size(), program), bytes.size());
        if (i == 20) early = resident_kilobytes(process);
    }
    const long late = resident_kilobytes(process);
    EXPECT_EQ(WEXITSTATUS(pclose(program)), 0);
    EXPECT_GT(early, 1000);
    EXPECT_LT(late, early + 6000) << "kilobytes after 15,000 more pictures; " << early << " before";
}

}  // namespace
