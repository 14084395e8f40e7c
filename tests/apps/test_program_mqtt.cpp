// orva-fire as a process that talks to a real broker.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "tests/apps/example_clips.h"
#include "tests/apps/fake_camera.h"
#include "tests/apps/live_program.h"
#include "tests/apps/mqtt_broker.h"
#include "tests/apps/mqtt_listener.h"
#include "tests/apps/pictures.h"
#include "tests/apps/run_program.h"

namespace {

using namespace apps_test;

using words = std::vector<std::string>;

// Events begin at once and end at once; nothing is written but them.
words orva_fire(const std::string& command, const std::string& source, const temporary_folder& folder, words more) {
    words all = {ORVA_FIRE_PROGRAM,
                 command,
                 source,
                 "-o",
                 folder.file("out"),
                 "--no-video",
                 "--no-report",
                 "--confirm",
                 "0",
                 "--cooldown",
                 "0",
                 "--camera",
                 "gate",
                 "--tiles",
                 "1x1",
                 "--max-age",
                 "0"};
    all.insert(all.end(), more.begin(), more.end());
    return all;
}

words lines_of(const std::string& text) {
    words lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

TEST(orva_fire_mqtt, tells_a_recording_from_beginning_to_end) {
    const temporary_folder folder;
    const mqtt_broker broker("allow_anonymous true");
    const mqtt_listener listener(broker.port());
    write_file(folder.file("zones.json"),
               R"({"zones": [{"name": "left", "rectangles": [{"x": 0, "y": 0, "width": 64, "height": 240}]},
                             {"name": "right", "rectangles": [{"x": 64, "y": 0, "width": 256, "height": 240}]}]})");
    const program_result result =
        run_program(orva_fire("detect", burning_clip(folder, "a.mkv"), folder,
                              {"--mqtt", broker.address("", "site/fire"), "--zones", folder.file("zones.json")}));
    EXPECT_EQ(result.exit_code, 10) << result.errors;
    EXPECT_FALSE(says(result, "mqtt")) << result.errors;
    EXPECT_TRUE(listener.wait_for("site/fire/gate/availability", "offline"));
    EXPECT_EQ(listener.heard("site/fire/gate/event"), lines_of(read_file(folder.file("out/events.jsonl"))));
    EXPECT_EQ(listener.newest("site/fire/gate/state"),
              R"({"schema":1,"camera":"gate","pictures":80,"events":1,"last_event":null,"fire":[],"trouble":null,)"
              R"("lost":0})");
    EXPECT_EQ(listener.newest("site/fire/gate/zone/left"),
              R"({"schema":1,"camera":"gate","zone":"left","fire":"OFF"})");
    const words right = listener.heard("site/fire/gate/zone/right");
    EXPECT_EQ(right.back(), R"({"schema":1,"camera":"gate","zone":"right","fire":"OFF"})");
    int found = 0;
    for (const heard_message& message : listener.heard()) found += message.topic.rfind("homeassistant/", 0) == 0;
    EXPECT_EQ(found, 7) << "two zones, trouble, four counters";
    const mqtt_listener late(broker.port());
    EXPECT_TRUE(late.wait_for("homeassistant/binary_sensor/orva-fire-gate/fire-left/config",
                              listener.newest("homeassistant/binary_sensor/orva-fire-gate/fire-left/config")))
        << "home automation may come later";
}

TEST(orva_fire_mqtt, takes_its_options_from_a_file_and_keeps_discovery_to_itself_if_asked) {
    const temporary_folder folder;
    const mqtt_broker broker;
    const mqtt_listener listener(broker.port());
    write_file(folder.file("gate.conf"), "mqtt = \"" + broker.address() + "\"\nno-mqtt-discovery = true\n");
    const program_result result =
        run_program(orva_fire("detect", burning_clip(folder, "a.mkv"), folder, {"--config", folder.file("gate.conf")}));
    EXPECT_EQ(result.exit_code, 10) << result.errors;
    EXPECT_TRUE(listener.wait_for("orva-fire/gate/availability", "offline"));
    for (const heard_message& message : listener.heard()) EXPECT_EQ(message.topic.rfind("orva-fire/gate/", 0), 0u);
}

// A camera, a broker's listener and a program that is told of the camera.
class live_run {
public:
    live_run(const mqtt_broker& broker, after_clip then)
        : m_camera({burning_clip(m_folder, "a.mp4"), then, "", ""}),
          listener(broker.port()),
          program(orva_fire("detect", m_camera.address(), m_folder,
                            {"--events", "-", "--retry", "0.05", "--mqtt", broker.address()})) {}

private:
    const temporary_folder m_folder;
    const fake_camera m_camera;

public:
    const mqtt_listener listener;
    live_program program;
};

TEST(orva_fire_mqtt, is_called_offline_by_the_broker_when_it_is_killed) {
    const mqtt_broker broker;
    live_run run(broker, after_clip::fall_silent);
    EXPECT_TRUE(run.listener.wait_for("orva-fire/gate/availability", "online"));
    EXPECT_EQ(run.program.end(SIGKILL), -1);
    EXPECT_TRUE(run.listener.wait_for("orva-fire/gate/availability", "offline"));
}

TEST(orva_fire_mqtt, ends_its_events_and_says_goodbye_when_it_is_interrupted) {
    const mqtt_broker broker;
    live_run run(broker, after_clip::fall_silent);
    EXPECT_TRUE(run.listener.wait_for([](const std::vector<heard_message>& messages) {
        return !messages.empty() && messages.back().text.find("\"event\":\"start\"") != std::string::npos;
    }));
    EXPECT_EQ(run.program.end(SIGINT), 10) << run.program.said();
    EXPECT_TRUE(run.listener.wait_for("orva-fire/gate/availability", "offline"));
    const words events = run.listener.heard("orva-fire/gate/event");
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(nlohmann::json::parse(events.back())["event"], "end");
    EXPECT_EQ(run.listener.heard().back().topic, "orva-fire/gate/availability");
    const auto state = nlohmann::json::parse(run.listener.newest("orva-fire/gate/state"));
    EXPECT_EQ(state["last_event"], nlohmann::json::parse(events.front())["time"]);
}

words events_in(const std::string& text) {
    words events;
    for (const std::string& line : lines_of(text)) {
        if (line.rfind("{\"schema\"", 0) == 0 && line.find("\"event\":\"trouble") == std::string::npos) {
            events.push_back(line);
        }
    }
    return events;
}

TEST(orva_fire_mqtt, goes_on_without_a_broker_and_tells_it_later_what_it_has_missed) {
    mqtt_broker broker;
    live_run run(broker, after_clip::hang_up);
    EXPECT_TRUE(run.listener.wait_for("orva-fire/gate/availability", "online"));
    EXPECT_TRUE(run.program.wait_until_it_says("\"event\":\"start\""));
    broker.stop();
    EXPECT_TRUE(run.program.wait_until_it_says("no connection to " + broker.address()));
    EXPECT_TRUE(run.program.wait_until_it_says("\"event\":\"start\"", run.program.said().size()));
    broker.start();
    EXPECT_TRUE(run.program.wait_until_it_says("connected to " + broker.address()));
    EXPECT_EQ(run.program.end(SIGTERM), 10) << run.program.said();
    EXPECT_EQ(run.program.said().find("did not reach"), std::string::npos);
    const words events = events_in(run.program.said());
    EXPECT_TRUE(run.listener.wait_for("orva-fire/gate/event", events.back()));
    EXPECT_TRUE(run.listener.wait_for("orva-fire/gate/availability", "offline"));
    // Lines that were on their way when the broker stopped may come twice.
    words heard;
    for (const std::string& line : run.listener.heard("orva-fire/gate/event")) {
        if (std::find(heard.begin(), heard.end(), line) == heard.end()) heard.push_back(line);
    }
    EXPECT_EQ(heard, events);
}

TEST(orva_fire_mqtt, is_told_of_a_fire_that_no_file_can_hold) {
    const temporary_folder folder;
    const mqtt_broker broker;
    const mqtt_listener listener(broker.port());
    const program_result result = run_program(orva_fire("detect", burning_clip(folder, "a.mkv"), folder,
                                                        {"--mqtt", broker.address(), "--events", "/dev/full"}));
    EXPECT_EQ(result.exit_code, 3) << result.errors;
    EXPECT_TRUE(listener.wait_for("orva-fire/gate/availability", "offline"));
    const words events = listener.heard("orva-fire/gate/event");
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(nlohmann::json::parse(events[0])["event"], "start");
}

TEST(orva_fire_mqtt, marks_a_drill_as_a_test_everywhere) {
    const temporary_folder folder;
    const mqtt_broker broker;
    const mqtt_listener listener(broker.port());
    clip_recipe recipe;
    recipe.path = folder.file("calm.mkv");
    recipe.codec = "libx264";
    recipe.times = steady(200, 25);
    recipe.paint = [](int index, AVFrame& picture) {
        paint(picture, 0, 0, 320, 240, {90, 90, 90});
        paint(picture, index % 50, 20, 20, 20, k_blue);
    };
    make_clip(recipe);
    const program_result result =
        run_program(orva_fire("drill", recipe.path, folder, {"--mqtt", broker.address(), "--no-mqtt-discovery"}));
    EXPECT_EQ(result.exit_code, 0) << result.errors;
    EXPECT_TRUE(says(result, " lines confirmed")) << result.errors;
    EXPECT_TRUE(listener.wait_for("orva-fire/gate/availability", "offline"));
    bool burned = false;
    for (const heard_message& message : listener.heard()) {
        if (message.topic == "orva-fire/gate/availability") continue;
        EXPECT_NE(message.text.find("\"test\":true"), std::string::npos) << message.text;
        burned |= message.topic == "orva-fire/gate/event" && message.text.find("\"start\"") != std::string::npos;
    }
    EXPECT_TRUE(burned);
    EXPECT_FALSE(listener.heard("orva-fire/gate/event").empty());
}

TEST(orva_fire_mqtt, fails_a_drill_that_the_broker_did_not_hear_of) {
    const temporary_folder folder;
    std::string address;
    {
        const mqtt_broker broker;
        address = broker.address();
    }
    const program_result result =
        run_program(orva_fire("drill", burning_clip(folder, "a.mkv"), folder, {"--mqtt", address}));
    EXPECT_EQ(result.exit_code, 3) << result.errors;
    EXPECT_TRUE(says(result, "not every event was delivered")) << result.errors;
    EXPECT_TRUE(says(result, "lines of events did not reach " + address)) << result.errors;
}

// --- users and certificates ------------------------------------------------------------------------------------------

// Runs a command that must succeed.
void must(const std::string& command) {
    ASSERT_EQ(std::system((command + " > /dev/null 2>&1").c_str()), 0) << command;
}

TEST(orva_fire_mqtt, is_let_in_with_the_right_password_and_goes_on_without_it) {
    const temporary_folder folder;
    must("mosquitto_passwd -b -c " + folder.file("users") + " gate right-one");
    const mqtt_broker broker("allow_anonymous false\npassword_file " + folder.file("users"));
    const mqtt_listener listener(broker.port(), "gate", "right-one");
    const std::string clip = burning_clip(folder, "a.mkv");
    write_file(folder.file("right"), "right-one\n");
    write_file(folder.file("wrong"), "wrong-one\n");
    const words told = {"--mqtt", broker.address("gate"), "--mqtt-password-file"};
    const auto with_file = [&told, &folder](const char* name) {
        words more = told;
        more.push_back(folder.file(name));
        return more;
    };
    const program_result right = run_program(orva_fire("detect", clip, folder, with_file("right")));
    EXPECT_EQ(right.exit_code, 10) << right.errors;
    EXPECT_FALSE(says(right, "mqtt")) << right.errors;
    EXPECT_TRUE(listener.wait_for("orva-fire/gate/availability", "offline"));

    const program_result wrong = run_program(orva_fire("detect", clip, folder, with_file("wrong")));
    EXPECT_EQ(wrong.exit_code, 10) << wrong.errors;
    EXPECT_TRUE(says(wrong, "the broker does not accept the user or the password")) << wrong.errors;
    EXPECT_FALSE(says(wrong, "wrong-one")) << wrong.errors;
    EXPECT_GT(lines_of(read_file(folder.file("out/events.jsonl"))).size(), 1u);

    const program_result none = run_program(orva_fire("detect", clip, folder, with_file("missing")));
    EXPECT_EQ(none.exit_code, 3) << none.errors;
    EXPECT_TRUE(says(none, "--mqtt-password-file: cannot read")) << none.errors;
}

TEST(orva_fire_mqtt, hands_its_password_to_nobody) {
    const temporary_folder folder;
    must("mosquitto_passwd -b -c " + folder.file("users") + " gate right-one");
    const mqtt_broker broker("allow_anonymous false\npassword_file " + folder.file("users"));
    const mqtt_listener listener(broker.port(), "gate", "right-one");
    program_setting setting;
    setting.environment = {"ORVA_FIRE_MQTT_PASSWORD=right-one"};
    const program_result result = run_program(
        {ORVA_FIRE_PROGRAM, "detect", burning_clip(folder, "a.mkv"), "-o", folder.file("out"), "--camera", "gate",
         "--confirm", "0", "--mqtt", broker.address("gate"), "--on-event", "sh -c 'env > " + folder.file("seen") + "'"},
        setting);
    EXPECT_EQ(result.exit_code, 10) << result.errors;
    EXPECT_TRUE(listener.wait_for("orva-fire/gate/availability", "offline"));
    EXPECT_FALSE(says(result, "right-one"));
    for (const heard_message& message : listener.heard()) EXPECT_EQ(message.text.find("right-one"), std::string::npos);
    EXPECT_NE(read_file(folder.file("seen")).find("ORVA_FIRE_FOLDER="), std::string::npos);
    EXPECT_EQ(read_file(folder.file("seen")).find("right-one"), std::string::npos);
    EXPECT_EQ(read_file(folder.file("out/report.html")).find("right-one"), std::string::npos);
    const program_result refused =
        run_program(orva_fire("detect", folder.file("a.mkv"), folder, {"--mqtt", "mqtt://gate:right-one@127.0.0.1"}));
    EXPECT_EQ(refused.exit_code, 2);
    EXPECT_TRUE(says(refused, "--mqtt-password-file")) << refused.errors;
    EXPECT_FALSE(says(refused, "right-one")) << refused.errors;
}

// Two authorities, of which the first has signed for a broker at 127.0.0.1.
void make_certificates(const temporary_folder& folder) {
    const std::string in_folder = "cd " + folder.path() + " && ";
    for (const std::string name : {"ca", "other"}) {
        must(in_folder + "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 2 -subj /CN=" +
             name + " -keyout " + name + ".key -out " + name + ".pem");
    }
    must(in_folder +
         "openssl req -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -subj /CN=broker -keyout b.key -out b.csr");
    write_file(folder.file("names"), "subjectAltName=IP:127.0.0.1\n");
    must(in_folder +
         "openssl x509 -req -in b.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 -extfile names -out b.pem");
}

TEST(orva_fire_mqtt, talks_with_tls_to_a_broker_whose_certificate_is_good_only) {
    const temporary_folder folder;
    make_certificates(folder);
    const mqtt_broker broker("allow_anonymous true\ncertfile " + folder.file("b.pem") + "\nkeyfile " +
                             folder.file("b.key"));
    const mqtt_listener listener(broker.port(), "", "", folder.file("ca.pem"));
    const std::string clip = burning_clip(folder, "a.mkv");
    const std::string place = "127.0.0.1:" + std::to_string(broker.port());
    const auto run = [&](words more) {
        more.insert(more.end(), {"--mqtt", "mqtts://" + place, "--no-mqtt-discovery"});
        return run_program(orva_fire("detect", clip, folder, more));
    };
    const program_result good = run({"--mqtt-ca", folder.file("ca.pem")});
    EXPECT_EQ(good.exit_code, 10) << good.errors;
    EXPECT_FALSE(says(good, "mqtt")) << good.errors;
    EXPECT_TRUE(listener.wait_for("orva-fire/gate/availability", "offline"));
    const size_t heard = listener.heard().size();
    EXPECT_EQ(listener.heard("orva-fire/gate/event"), lines_of(read_file(folder.file("out/events.jsonl"))));

    for (const program_result& bad : {run({"--mqtt-ca", folder.file("other.pem")}), run({})}) {
        EXPECT_EQ(bad.exit_code, 10) << bad.errors;
        EXPECT_TRUE(says(bad, "certificate verify failed (--mqtt-ca names what to trust)")) << bad.errors;
    }
    EXPECT_EQ(listener.heard().size(), heard) << "nothing was said to a broker that is not trusted";
    EXPECT_EQ(run({"--mqtt-ca", folder.file("none.pem")}).exit_code, 3);
}

}  // namespace
