#include "app/sim_operator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/sim_config.h"

namespace kelmar {
namespace {

// The keypad as the program's input scan reads it: rows 1..5 at offsets 96..100.
std::string keysDown(SimulatedCard& card) {
    std::string down;
    for (int row = 1; row <= 5; ++row) {
        const int byte = card.readByte(95 + row, kModeNormal).valueOr(0);
        for (int bit = 1; bit <= 8; ++bit) {
            if (byte & (1 << (bit - 1))) down += std::to_string(row) + "." + std::to_string(bit) + " ";
        }
    }
    return down;
}

class SimOperatorTest : public ::testing::Test {
protected:
    void lamps(int row1, int row2) {
        card.writeByte(96, row1, kModeNormal);
        card.writeByte(97, row2, kModeNormal);
    }
    // Scans of 30 ms for `seconds`; the keys seen down at each scan, one entry per change.
    std::vector<std::string> watch(double seconds) {
        std::vector<std::string> changes;
        std::string last;
        for (double t = 0; t < seconds; t += 0.03) {
            clock.advanceMs(30);
            op.act();
            const std::string now = keysDown(card);
            if (now != last) changes.push_back(formatSeconds() + " " + (now.empty() ? "-" : now));
            last = now;
        }
        return changes;
    }
    std::string formatSeconds() const {
        return std::to_string(static_cast<int>(clock.monotonicSeconds() * 100 + 0.5));  // hundredths
    }

    VirtualClock clock;
    SimulatedCard card{clock, SimPlantConfig::typical()};
    SimOperator op{card, clock};
};

TEST_F(SimOperatorTest, PressesTheStartKeysWhenTheirLampsHaveBeenLitForASecond) {
    ASSERT_TRUE(card.initialize());
    lamps(0, 0b01);  // "계량시작" awaited
    const std::vector<std::string> weighing = watch(2.0);
    // Seen lit at 0.03 s; pressed at the first scan a second later (the scans fall on
    // 1.03 s give or take the last bit of a double), held 0.3 s.
    ASSERT_EQ(weighing.size(), 2u);
    EXPECT_TRUE(weighing[0] == "103 5.2 " || weighing[0] == "105 5.2 ") << weighing[0];
    EXPECT_NE(weighing[1].find(" -"), std::string::npos);
    EXPECT_EQ(op.weighingStarts(), 1);

    lamps(0, 0b00);  // the command put the lamp out
    EXPECT_TRUE(watch(2.0).empty());

    lamps(0, 0b10);  // "방출시작" awaited
    const std::vector<std::string> discharge = watch(2.0);
    ASSERT_EQ(discharge.size(), 2u);
    EXPECT_NE(discharge[0].find("5.1"), std::string::npos);
    EXPECT_EQ(op.dischargeStarts(), 1);
}

TEST_F(SimOperatorTest, AnswersAPendingAlarmAfterAFewSeconds) {
    ASSERT_TRUE(card.initialize());
    lamps(0b10000, 0);  // lamp 1.5: an alarm is shown
    const std::vector<std::string> keys = watch(4.0);
    EXPECT_EQ(keys, (std::vector<std::string>{"303 1.1 ", "333 -"}));
    EXPECT_EQ(op.alarmAnswers(), 1);
    EXPECT_EQ(op.weighingStarts() + op.dischargeStarts(), 0);
}

TEST_F(SimOperatorTest, AnAlarmBackSoonAfterItsAnswerGetsTheSecondAnswerEveryOtherTime) {
    ASSERT_TRUE(card.initialize());
    auto answerOnce = [&] {
        lamps(0b10000, 0);
        const std::vector<std::string> keys = watch(4.0);
        lamps(0, 0);  // the answer took the entry away
        watch(1.0);
        return keys.empty() ? std::string() : keys.front().substr(keys.front().find(' ') + 1);
    };
    EXPECT_EQ(answerOnce(), "1.1 ");
    EXPECT_EQ(answerOnce(), "1.1 1.3 ") << "back within two minutes: both hands";
    EXPECT_EQ(answerOnce(), "1.1 ") << "then one hand again, for an alarm without a second answer";
    clock.advanceMs(static_cast<long long>(SimOperator::kAlarmBackS * 1000));
    EXPECT_EQ(answerOnce(), "1.1 ") << "an alarm long after the last answer is a new one";
    EXPECT_EQ(op.alarmAnswers(), 4);
}

}  // namespace
}  // namespace kelmar
