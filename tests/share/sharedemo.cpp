// A share server on the loopback for the browser test, driven by lines on
// standard input: "start" (or "start https", with a certificate made for the
// loopback), "stop", "publish" (the course shifted once more), "clear",
// "variation DEG" (degrees east; "variation" alone: none). It prints the
// address to open after each start.
#include "sharefixture.h"

#include "share/certificate.h"
#include "share/shareserver.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cstdio>
#include <iostream>
#include <optional>
#include <string>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    share::ShareServer server;
    share::ShareOptions options;
    options.port = 0;
    quint16 port = 0;
    calc::ShownResult shown = sharetest::Course();
    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        std::string line;
        if (!std::getline(std::cin, line)) {
            app.quit();
            return;
        }
        const QString command = QString::fromStdString(line).trimmed();
        if (command.startsWith(QLatin1String("start"))) {
            options.port = port;  // the same port again after a stop
            QString error;
            options.https = command.endsWith(QLatin1String("https"));
            if (options.https && options.certificate.isNull()) {
                const share::ShareCertificate made =
                    share::MakeCertificate({QHostAddress(QHostAddress::LocalHost)}, &error);
                options.certificate = made.certificate;
                options.key = made.key;
            }
            if (options.https && options.certificate.isNull()) {
                std::printf("error %s\n", qPrintable(error));
            } else if (!server.Start(options, &error)) {
                std::printf("error %s\n", qPrintable(error));
            } else {
                port = server.Port();
                server.Publish(shown);
                std::printf("url %s\n", qPrintable(server.Url()));
            }
        } else if (command == QLatin1String("stop")) {
            server.Stop();
            std::printf("stopped\n");
        } else if (command.startsWith(QLatin1String("publish"))) {
            shown = sharetest::Shifted(shown);
            server.Publish(shown);
            std::printf("published %s\n", qPrintable(shown.grid.Cell(1, 2)));
        } else if (command.startsWith(QLatin1String("variation"))) {
            bool ok = false;
            const double east = command.mid(9).trimmed().toDouble(&ok);
            server.SetVariation(ok ? std::optional(east) : std::nullopt);
            std::printf("variation %s\n", ok ? qPrintable(QString::number(east)) : "none");
        } else if (command == QLatin1String("clear")) {
            server.Publish(calc::ShownResult());
            std::printf("cleared\n");
        }
        std::fflush(stdout);
    });
    return app.exec();
}
