#pragma once
// Tables are indexed as the plant numbers them: scale 3 is scales[3]. The
// checked access catches a caller that shifts a number by one.
#include <array>
#include <cstddef>
#include <stdexcept>
#include <string>

namespace kelmar {

template <typename T, int N>
class OneBased {
public:
    static constexpr int kSize = N;

    T& operator[](int index) { return data_[checked(index)]; }
    const T& operator[](int index) const { return data_[checked(index)]; }

    static constexpr int size() { return N; }
    static constexpr bool contains(int index) { return index >= 1 && index <= N; }

    auto begin() { return data_.begin(); }
    auto end() { return data_.end(); }
    auto begin() const { return data_.begin(); }
    auto end() const { return data_.end(); }

    void fill(const T& value) { data_.fill(value); }
    bool operator==(const OneBased&) const = default;

private:
    static std::size_t checked(int index) {
        if (index < 1 || index > N) {
            throw std::out_of_range("table index " + std::to_string(index) + " outside 1.." +
                                    std::to_string(N));
        }
        return static_cast<std::size_t>(index - 1);
    }

    std::array<T, N> data_{};
};

}  // namespace kelmar
