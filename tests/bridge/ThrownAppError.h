#pragma once

#include "Velmora/Basics/AppError.h"

#include <gtest/gtest.h>

using namespace velmora;

// The AppError that `f` throws; a test failure when it throws none.
template <typename F>
AppError appErrorOf(F&& f) {
    try {
        f();
    } catch (const AppError& e) {
        return e;
    }
    ADD_FAILURE() << "no AppError thrown";
    return AppError::cannotOpen();
}
