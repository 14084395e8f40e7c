// Which source a text stands for, what it is called, and what is refused.
#include <gtest/gtest.h>

#include <filesystem>

#include "apps/orva_fire/error.h"
#include "apps/orva_fire/image_source.h"
#include "apps/orva_fire/input_address.h"
#include "apps/orva_fire/open_source.h"
#include "tests/apps/clip_maker.h"
#include "tests/apps/pictures.h"
#include "tests/support/rows.h"

namespace {

using namespace apps_test;
using namespace orva_fire;
using support::row_name;
namespace fs = std::filesystem;

source_options source_of(const std::string& text) {
    source_options options;
    options.text = text;
    return options;
}

struct name_row : support::named_row {
    const char* text;
    const char* camera;
    const char* shown;
};

class names : public testing::TestWithParam<name_row> {};

TEST_P(names, of_a_source) {
    EXPECT_EQ(camera_name(source_of(GetParam().text)), GetParam().camera);
    EXPECT_EQ(shown_source(source_of(GetParam().text)), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    table, names,
    testing::Values(name_row{{"a file"}, "rec/gate 3.mp4", "gate 3", "'rec/gate 3.mp4'"},
                    name_row{{"a device"}, "/dev/video2", "video2", "'/dev/video2'"},
                    name_row{{"a pipe"}, "-", "pipe", "standard input"},
                    name_row{{"an address"}, "rtsp://10.0.0.7/main", "10.0.0.7", "rtsp://10.0.0.7/main"},
                    name_row{{"an address with user and port"}, "rtsp://me@cam:8554/a@b", "cam", "rtsp://cam:8554/a@b"},
                    name_row{{"an address with a password"}, "rtsp://me:secret@cam/", "cam", "rtsp://cam/"}),
    row_name());

TEST(sources, take_the_name_that_is_given) {
    source_options options = source_of("rtsp://10.0.0.7/main");
    options.camera = "gate";
    EXPECT_EQ(camera_name(options), "gate");
}

// --- addresses -------------------------------------------------------------------------------------------------------

TEST(camera_address, holds_the_password_for_the_library_only) {
    const input_address address = camera_address("rtsp://me@cam:8554/main?x=1", "a:b@c/d e", 10);
    EXPECT_EQ(address.url, "rtsp://me:a%3Ab%40c%2Fd%20e@cam:8554/main?x=1");
    EXPECT_EQ(address.name, "rtsp://cam:8554/main?x=1");
    EXPECT_EQ(address.options.at("rtsp_transport"), "tcp");
    EXPECT_EQ(address.options.at("timeout"), "10000000");
    EXPECT_TRUE(address.live);
}

struct bad_address_row : support::named_row {
    const char* address;
    const char* password;
    const char* said;
};

class bad_address : public testing::TestWithParam<bad_address_row> {};

TEST_P(bad_address, is_refused_without_repeating_a_password) {
    try {
        (void)camera_address(GetParam().address, GetParam().password, 10);
        ADD_FAILURE() << "nothing was thrown";
    } catch (const usage_error& error) {
        const std::string said = error.what();
        EXPECT_NE(said.find(GetParam().said), std::string::npos) << said;
        EXPECT_EQ(said.find("secret"), std::string::npos) << said;
    }
}

INSTANTIATE_TEST_SUITE_P(
    table, bad_address,
    testing::Values(bad_address_row{{"a password in the address"}, "rtsp://me:secret@cam/x", "", "--password-file"},
                    bad_address_row{{"a password without a user"}, "rtsp://cam/x", "secret", "rtsp://USER@cam/x"},
                    bad_address_row{{"another kind of address"}, "ftp://me@cam/x", "", "ftp://cam/x"},
                    bad_address_row{
                        {"an endless password"},
                        "rtsp://me@cam/x",
                        "secret7890123456789012345678901234567890123456789012345678901234567890123456789012345"
                        "678901234567890123456789",
                        "longer than 100"}),
    row_name());

TEST(sources, name_a_password_file_that_cannot_be_read) {
    source_options options = source_of("rtsp://me@127.0.0.1:9/x");
    options.password_file = "no/such/file";
    EXPECT_THROW(open_source(options), io_error);
}

TEST(sources, name_a_device_that_is_not_there) {
    try {
        (void)open_source(source_of("/dev/video999"));
        ADD_FAILURE() << "nothing was thrown";
    } catch (const io_error& error) {
        EXPECT_NE(std::string(error.what()).find("'/dev/video999'"), std::string::npos) << error.what();
    }
}

TEST(device_address, asks_for_size_and_rate) {
    const input_address address = device_address("/dev/null", "640x480", 15);
    EXPECT_EQ(address.format, "video4linux2");
    EXPECT_EQ(address.url, "/dev/null");
    EXPECT_EQ(address.options.at("video_size"), "640x480");
    EXPECT_EQ(address.options.at("framerate"), "15");
    EXPECT_NE(av_find_input_format(address.format.c_str()), nullptr);
}

// --- single pictures -------------------------------------------------------------------------------------------------

TEST(single_pictures, are_ordered_as_people_count) {
    std::vector<std::string> files = {"f10.jpg", "f9.jpg", "f010.jpg", "a2b10.png", "a2b9.png", "f1.jpg"};
    sort_naturally(files);
    EXPECT_EQ(files, (std::vector<std::string>{"a2b9.png", "a2b10.png", "f1.jpg", "f9.jpg", "f010.jpg", "f10.jpg"}));
}

// Pictures of rising brightness, coded without loss.
void make_images(const temporary_folder& folder, const std::vector<std::string>& files) {
    double grey = 10;
    for (const std::string& name : files) {
        clip_recipe recipe;
        recipe.path = folder.file(name);
        recipe.codec = "png";
        recipe.format = AV_PIX_FMT_RGB24;
        recipe.width = 64;
        recipe.height = 48;
        recipe.times = {0};
        recipe.paint = [grey](int, AVFrame& picture) { paint(picture, 0, 0, 64, 48, {grey, grey, grey}); };
        make_clip(recipe);
        grey += 10;
    }
}

std::vector<std::pair<int, double>> shown(picture_source& source) {
    std::vector<std::pair<int, double>> pictures;
    source_picture picture;
    while (source.next(picture)) pictures.push_back({component(*picture.frame, 5, 5, 0), picture.seconds});
    return pictures;
}

using shown_list = std::vector<std::pair<int, double>>;

TEST(single_pictures, of_a_folder_come_in_order_at_their_rate) {
    const temporary_folder folder;
    make_images(folder, {"p2.png", "p10.png", "p1.png"});
    write_file(folder.file("notes.txt"), "no picture");
    source_options options = source_of(folder.path());
    options.rate = 4;
    const auto source = open_source(options);
    EXPECT_EQ(source->nominal_rate(), 4);
    EXPECT_EQ(source->duration(), 0.75);
    EXPECT_EQ(shown(*source), (shown_list{{30, 0}, {10, 0.25}, {20, 0.5}}));
    EXPECT_EQ(source->problem(), "");
}

TEST(single_pictures, of_a_pattern_come_by_number) {
    const temporary_folder folder;
    make_images(folder, {"p 008.png", "p 010.png", "q 009.png"});
    const auto source = open_source(source_of(folder.file("p %03d.png")));
    EXPECT_EQ(shown(*source), (shown_list{{10, 0}, {20, 0.04}}));
}

TEST(single_pictures, that_are_damaged_are_passed_over_and_named) {
    const temporary_folder folder;
    make_images(folder, {"p1.png", "p3.png"});
    write_file(folder.file("p2.png"), "no picture");
    const auto source = open_source(source_of(folder.path()));
    EXPECT_EQ(shown(*source), (shown_list{{10, 0}, {20, 0.08}}));
    EXPECT_NE(source->problem().find("1 picture could not be read"), std::string::npos) << source->problem();
    EXPECT_NE(source->problem().find("p2.png"), std::string::npos) << source->problem();
}

TEST(sources, say_that_a_folder_holds_nothing) {
    const temporary_folder folder;
    EXPECT_THROW(open_source(source_of(folder.path())), io_error);
}

TEST(sources, list_the_videos_of_a_folder_in_order) {
    const temporary_folder folder;
    for (const char* name : {"b10.mp4", "b9.MKV", "a.txt", "c.avi"}) write_file(folder.file(name), "x");
    EXPECT_EQ(videos_in_folder(folder.path()),
              (std::vector<std::string>{folder.file("b9.MKV"), folder.file("b10.mp4"), folder.file("c.avi")}));
    EXPECT_TRUE(videos_in_folder(folder.file("c.avi")).empty());
}

}  // namespace
