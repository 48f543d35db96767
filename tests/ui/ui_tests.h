#pragma once
// The widget test classes register themselves here; ui_main runs them all.
#include <QObject>
#include <functional>
#include <memory>
#include <vector>

namespace kelmar::uitest {

using TestFactory = std::function<std::unique_ptr<QObject>()>;

inline std::vector<TestFactory>& registry() {
    static std::vector<TestFactory> tests;
    return tests;
}

template <typename T>
struct Register {
    Register() {
        registry().push_back([] { return std::make_unique<T>(); });
    }
};

}  // namespace kelmar::uitest
