#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <utility>

// What the action throws as an E, for the test to look at; the test fails
// when the action throws nothing, and anything else that it throws fails it
// as an unexpected exception.
template <class E, class Action>
std::optional<E> Thrown(Action&& action) {
    try {
        std::forward<Action>(action)();
    } catch (const E& error) {
        return error;
    }
    ADD_FAILURE() << "nothing was thrown";
    return std::nullopt;
}
