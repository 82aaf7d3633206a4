/*
 * Starts Qt, shows the main form and runs the event loop until exit.
 */
#include "Hlavni_f.h"
#include "ProgramStart.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const ProgramStart start;
    THlavni hlavni;
    hlavni.show();
    return QApplication::exec();
}
