// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How a command handles failures: its body runs until a platform call fails; the rest is skipped and
// the failure is reported, or passed over where the command fails silently. Either way the program
// goes on: no handler lets a PlatformError escape into Qt's event loop.

#include "shared/shared_routines.h"

#include <QObject>

#include <optional>
#include <utility>

// Runs body; a failure is shown with ReportError.
template <class Body> void Reporting(Body &&body)
{
    try {
        std::forward<Body>(body)();
    } catch (const platform::PlatformError &currentError) {
        ReportError(currentError);
    }
}

// Runs body; a failure ends it without a word.
template <class Body> void Silently(Body &&body)
{
    try {
        std::forward<Body>(body)();
    } catch (const platform::PlatformError &) { }
}

// Runs body; a failure ends it and is kept in failure, unless an earlier one is kept there already,
// so that a sequence of steps can go on and report its first failure at the end.
template <class Body> void Noting(std::optional<platform::PlatformError> &failure, Body &&body)
{
    try {
        std::forward<Body>(body)();
    } catch (const platform::PlatformError &currentError) {
        if (!failure)
            failure = currentError;
    }
}

// Connects signal to a handler of form that reports its failures:
//     onEvent(cmdDelete, &QPushButton::clicked, this, &formBatch::cmdDelete_Click);
template <class Sender, class Signal, class Form>
QMetaObject::Connection onEvent(Sender *sender, Signal signal, Form *form, void (Form::*handler)())
{
    return QObject::connect(sender, signal, form,
                            [form, handler] { Reporting([&] { (form->*handler)(); }); });
}
