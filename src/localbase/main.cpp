/*
 * Prints a notice to stderr and exits with status 2.
 */
#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    std::fprintf(stderr, "localbase: no commands yet\n");
    return 2;
}
