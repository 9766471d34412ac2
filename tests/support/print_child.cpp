// SPDX-License-Identifier: GPL-3.0-or-later
// Prints through the real backend in a process of its own, so that each run meets CUPS afresh:
//     print_child ok|cancel TEXT [FILE]
// The Print dialog is answered as a user would, with FILE typed as its output file when it prints to
// a file. Exits 0 when the document was sent, 3 when the dialog was cancelled, otherwise with the
// error number (mod 256) after printing it.

#include "platform/errors.h"
#include "platform/linux/linux_platform.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPushButton>
#include <QTimer>

#include <cstdio>

namespace {

void answerPrintDialog(bool ok, const QString &file, int tries = 1000)
{
    QTimer::singleShot(10, [ok, file, tries] {
        auto *box = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget());
        if (!box) {
            if (tries > 0)
                answerPrintDialog(ok, file, tries - 1);
            return;
        }
        if (auto *name = box->findChild<QLineEdit *>(QStringLiteral("filename"));
            name && !file.isEmpty())
            name->setText(file);
        auto *buttons = box->findChild<QDialogButtonBox *>();
        QPushButton *press = nullptr;
        if (buttons)
            press = buttons->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel);
        if (press)
            press->click();
        else if (ok)
            box->accept();
        else
            box->reject();
    });
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc != 3 && argc != 4)
        return 2;
    const bool ok = QByteArray(argv[1]) == "ok";
    platform::LinuxPlatform system(QStringLiteral("KESTROVA"));
    answerPrintDialog(ok, argc == 4 ? QString::fromLocal8Bit(argv[3]) : QString());
    try {
        if (!system.ShowPrinter())
            return 3;
        system.PrinterPrint(QString::fromUtf8(argv[2]));
        system.PrinterEndDoc();
    } catch (const platform::PlatformError &e) {
        std::printf("%d\n", e.number());
        return e.number() & 0xFF;
    }
    return 0;
}
