// SPDX-License-Identifier: GPL-3.0-or-later
#include "main_window/kestrova.h"
#include "start_up/start_up.h"

// Lets the start-up step end the program early with its own exit code; otherwise shows the main
// window.
int main(int argc, char *argv[])
{
    if (const std::optional<int> leave = startup::prepare(argc, argv, true))
        return *leave;
    startup::Application app(argc, argv);
    formBatch mainWindow;
    mainWindow.show();
    return app.exec();
}
