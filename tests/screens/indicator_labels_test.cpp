// The lamp label file: what names the lamps, what is skipped and logged.
#include "screens/indicator_labels.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/scratch_data_folder.h"

namespace kelmar {
namespace {

TEST(IndicatorLabels, GoodLinesNameTheirLampsAndBadOnesAreSkippedWithTheirLineNumber) {
    const std::string text =
        "\xEF\xBB\xBF# comment\r\n"   // a Windows editor's byte order mark and line ends
        "0 믹서 모터 운전\r\n"
        "\n"
        "  12\t  벨트 운전  \n"         // blanks and tabs around the number and the name
        "65 마지막\n"
        "66 one too far\n"             // line 6
        "x1 not a number\n"            // line 7
        "7\n"                          // line 8: no name
        "12 again\n"                   // line 9: lamp 12 named on line 4
        "8 bad \xC3 byte\n"            // line 10: not UTF-8
        "9zz glued\n"                  // line 11
        "-1 negative\n";               // line 12
    const IndicatorLabels labels = parseIndicatorLabels(text);
    EXPECT_EQ(labels.names[0], "믹서 모터 운전");
    EXPECT_EQ(labels.names[12], "벨트 운전");
    EXPECT_EQ(labels.names[65], "마지막");
    for (int lamp : {7, 8, 9, 1}) EXPECT_EQ(labels.names[static_cast<std::size_t>(lamp)], "") << lamp;
    const std::vector<std::string> expected{
        "line 6: lamp 66 is not one of 0..65",
        "line 7: does not start with a lamp number",
        "line 8: lamp 7 has no name",
        "line 9: lamp 12 was named on line 4 already",
        "line 10: lamp 8: the name is not UTF-8 text",
        "line 11: does not start with a lamp number",
        "line 12: does not start with a lamp number",
    };
    EXPECT_EQ(labels.skipped, expected);
}

TEST(IndicatorLabels, AMissingFileGivesNumbersOnlyAndSkippedLinesAreLogged) {
    test::ScratchDataFolder folder;
    const auto none = loadIndicatorLabels(folder / kIndicatorLabelFile);
    ASSERT_TRUE(none);
    for (const std::string& name : *none) EXPECT_TRUE(name.empty());

    std::ofstream(folder / kIndicatorLabelFile) << "3 도어 열림\n300 넘침\n";
    const auto names = loadIndicatorLabels(folder / kIndicatorLabelFile);
    EXPECT_EQ((*names)[3], "도어 열림");
    EXPECT_TRUE(folder.logged("line 2: lamp 300 is not one of 0..65, skipped"));

    // A folder where the file should be is read as no file, and said so.
    std::filesystem::remove(folder / kIndicatorLabelFile);
    std::filesystem::create_directory(folder / kIndicatorLabelFile);
    const auto unreadable = loadIndicatorLabels(folder / kIndicatorLabelFile);
    EXPECT_TRUE((*unreadable)[3].empty());
    EXPECT_TRUE(folder.logged("cannot be read; the lamps show their numbers"));
}

}  // namespace
}  // namespace kelmar
