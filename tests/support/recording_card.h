#pragma once
// A card that remembers every call, for tests that check what reaches the
// hardware and in which order. Inputs are whatever the test puts in.
#include <map>
#include <string>
#include <vector>

#include "io/io_card.h"

namespace kelmar::testing {

struct CardCall {
    std::string op;  // "init", "write", "read", "adc"
    int offset = 0;
    int value = 0;
    int mode = 0;
    bool operator==(const CardCall&) const = default;
};

class RecordingCard : public IoCard {
public:
    Status initialize() override {
        calls.push_back({"init", 0, 0, 0});
        return {};
    }
    Status writeByte(int offset, int value, int mode) override {
        calls.push_back({"write", offset, value, mode});
        if (failWrites) return makeError("write refused");
        written[offset] = value;
        return {};
    }
    Result<int> readByte(int offset, int mode) override {
        calls.push_back({"read", offset, 0, mode});
        if (failReads) return makeError("read refused");
        return inputs.count(offset) ? inputs[offset] : 0;
    }
    Result<int> readAdc(int offset, int mode) override {
        calls.push_back({"adc", offset, 0, mode});
        if (failReads) return makeError("adc refused");
        return adc.count(offset) ? adc[offset] : 0;
    }

    std::vector<CardCall> calls;
    std::map<int, int> inputs;   // offset -> byte the port reads
    std::map<int, int> adc;      // offset -> count (not masked, to test the mask)
    std::map<int, int> written;  // offset -> last byte written
    bool failWrites = false;
    bool failReads = false;
};

}  // namespace kelmar::testing
