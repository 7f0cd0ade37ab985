/*
 * Formats the latency warning and reads the ALSA periods a device actually granted out of the
 * driver's messages.
 */
#include "sound/OutputLatency.h"

#include <QRegularExpression>

std::optional<QString> OutputLatency::warning() const
{
    // Exactly 20 ms stays silent; 20.4 ms is warned about and printed as 20.
    if (milliseconds <= noticeableMilliseconds)
        return std::nullopt;
    QString where = driver;
    if (!device.isEmpty())
        where += QStringLiteral(" device ") + device;
    return QStringLiteral(
        "velk: the sound output is %1 ms late (%2, %3); keys will sound noticeably after they are struck")
        .arg(qRound(milliseconds))
        .arg(where, detail);
}

AlsaPeriods alsaGrantedPeriods(const QStringList& driverMessages, AlsaPeriods requested)
{
    // Never destroyed: an output may still be opening on a thread of its own while the program ends.
    static const auto& periodSize
        = *new QRegularExpression(QStringLiteral("Requested a period size of \\d+, got (\\d+) instead"));
    static const auto& periods = *new QRegularExpression(QStringLiteral("Requested \\d+ periods, got (\\d+) instead"));
    // Each figure keeps the requested value unless a message names another, and a later match
    // overrides an earlier one. Asking for 3 periods of 128 frames and reading "got 256 instead"
    // for the size gives 3 periods of 256 frames, which is 16 ms at 48000 Hz.
    AlsaPeriods granted = requested;
    for (const QString& message : driverMessages) {
        if (const auto match = periodSize.match(message); match.hasMatch())
            granted.frames = match.captured(1).toInt();
        else if (const auto match = periods.match(message); match.hasMatch())
            granted.count = match.captured(1).toInt();
    }
    return granted;
}
