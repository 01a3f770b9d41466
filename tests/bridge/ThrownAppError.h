#pragma once

#include "Velmora/AppModel/AppError.h"

#include <gtest/gtest.h>

// The AppError that `f` throws; a test failure when it throws none.
template <typename F>
AppError appErrorOf(F&& f)
{
    try {
        f();
    } catch (const AppError& e) {
        return e;
    }
    ADD_FAILURE() << "no AppError thrown";
    return AppError::cannotOpen();
}
