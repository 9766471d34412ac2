// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Environment variables a test sets or unsets, put back as they were when it ends.

#include <QByteArray>
#include <QtGlobal>

#include <utility>
#include <vector>

class EnvironmentVariables {
public:
    EnvironmentVariables() = default;
    EnvironmentVariables(const EnvironmentVariables &) = delete;
    EnvironmentVariables &operator=(const EnvironmentVariables &) = delete;
    ~EnvironmentVariables()
    {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second.isNull())
                qunsetenv(it->first);
            else
                qputenv(it->first, it->second);
        }
    }

    // A null value unsets the variable.
    void set(const char *name, const QByteArray &value)
    {
        saved_.emplace_back(name, qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray());
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }

private:
    std::vector<std::pair<const char *, QByteArray>> saved_;
};
