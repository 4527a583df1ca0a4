/*
 * Shows one archived frame with its bytes and receptions. DecodedFrameLines() wraps the frame in a
 * capture of its own that holds nothing else, so that DecodeSelectedFrame() can work on it
 * unchanged, and turns the resulting slots into text. The dialog's constructor puts that text, the
 * bytes in hex and a table with one row per reception into read-only widgets. The widgets hold
 * copies, so the frame and receptions passed in need not outlive the constructor.
 */
#include "ui/telemetry/archived_frame_dialog.h"

#include "decode/reception_time.h"
#include "decode/telemetry.h"
#include "decode/unescape.h"
#include "ui/main_window/slot_text.h"
#include "ui/telemetry/archive_snapshot.h"
#include "ui/telemetry/telemetry_text.h"
#include "ui/window_font.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFontDatabase>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QVBoxLayout>

namespace orvex::ui {

namespace {

// The size is passed along because a string_view need not end in a null character.
QString Utf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The order of the tests decides: pulled comes before live, and live before a byte offset, so a
// live reception never shows its offset. A plain file "a.log" with offset 512 gives "a.log, record
// at byte 512"; without an offset the path stands alone.
QString SourceText(const archive::Reception& reception)
{
    const QString path = QDir::toNativeSeparators(QString::fromStdString(reception.sourcePath));
    if (reception.pulled)
        return QStringLiteral("SatNOGS DB, %1").arg(path);
    if (reception.live)
        return path.isEmpty() ? QStringLiteral("live, not logged") : QStringLiteral("live, logged to %1").arg(path);
    if (reception.sourceOffset)
        return QStringLiteral("%1, record at byte %2").arg(path).arg(*reception.sourceOffset);
    return path;
}

QWidget* ReceptionsTable(const std::vector<archive::Reception>& receptions, QWidget* parent)
{
    // The parent owns the table, and the table takes over each item given to setItem().
    auto* table = new QTableWidget(static_cast<int>(receptions.size()), 3, parent);
    table->setObjectName(QStringLiteral("receptions"));
    table->setHorizontalHeaderLabels({QStringLiteral("station"), QStringLiteral("time (UTC)"), QStringLiteral("from")});
    table->verticalHeader()->setVisible(false);
    table->horizontalHeader()->setStretchLastSection(true);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (std::size_t i = 0; i < receptions.size(); ++i) {
        const archive::Reception& reception = receptions[i];
        const auto row = static_cast<int>(i);
        table->setItem(row, 0, new QTableWidgetItem(Utf8(reception.station)));
        // kNoTime is a marker and not a moment, so it must be caught before the time is formatted.
        table->setItem(row, 1,
            new QTableWidgetItem(
                reception.timeMs == archive::kNoTime ? QStringLiteral("unknown") : IsoTimeText(reception.timeMs)));
        table->setItem(row, 2, new QTableWidgetItem(SourceText(reception)));
    }
    // Has to follow the loop, since the widths come from the cells' contents.
    table->resizeColumnsToContents();
    return table;
}

} // namespace

QStringList DecodedFrameLines(const archive::ArchivedFrame& frame)
{
    // A capture of one frame: its lists get one entry each, and selectedFrame is 1 because frames
    // count from 1 while time records count from 0.
    CaptureData data;
    if (frame.timeMs != archive::kNoTime) {
        data.timeRecords.push_back(ReceptionTimeRecord(frame.timeMs));
        data.timeRecordOfFrame.push_back(0);
    } else {
        // The entry is needed even without a time, since the list is looked up by frame.
        data.timeRecordOfFrame.push_back(kNoTimeRecord);
    }
    data.unescapedFrames.push_back(frame.bytes);
    data.frameCount = 1;
    data.selectedFrame = 1;
    DisplaySlots decoded;
    DecodeSelectedFrame(data, decoded);
    // The header line comes from HeaderSummary() and not from the decoded slots, so its slot is
    // put together here, with its encoding.
    QStringList lines{SlotText({HeaderSummary(data).header, TextEncoding::Windows1252, true})};
    // Without a reception time text the line is left out, so that no blank line appears.
    if (!decoded.receptionTime.text.empty())
        lines << SlotText(decoded.receptionTime);
    lines << SlotText(decoded.payloadHeading);
    for (const DisplaySlot& line : decoded.telemetry) {
        // Slots not marked visible are passed over, so the number of lines varies from frame to
        // frame.
        if (line.visible)
            lines << SlotText(line);
    }
    return lines;
}

ArchivedFrameDialog::ArchivedFrameDialog(
    const archive::ArchivedFrame& frame, const std::vector<archive::Reception>& receptions, QWidget* parent)
    : QDialog(parent)
    , m_decoded(new QPlainTextEdit(this))
{
    setObjectName(QStringLiteral("archivedFrameDialog"));
    setWindowTitle(frame.timeMs == archive::kNoTime
            ? QStringLiteral("Archived frame")
            : QStringLiteral("Archived frame of %1").arg(IsoTimeText(frame.timeMs)));
    m_decoded->setObjectName(QStringLiteral("decodedText"));
    m_decoded->setReadOnly(true);
    m_decoded->setFont(WindowFont());
    m_decoded->setPlainText(DecodedFrameLines(frame).join(QLatin1Char('\n')));
    m_decoded->setMinimumSize(520, 330);
    auto* bytes = new QLineEdit(QString::fromLatin1(HexLine(frame.bytes)).trimmed(), this);
    bytes->setObjectName(QStringLiteral("frameBytes"));
    bytes->setReadOnly(true);
    bytes->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Opens at the frame's first byte, not at the end where setting the text leaves it.
    bytes->setCursorPosition(0);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // Close has the reject role, so the box reports it as rejected and not as accepted.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    // The only widget with a stretch factor, so extra height goes to the decoded text.
    layout->addWidget(m_decoded, 1);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Bytes:"), bytes);
    form->addRow(QStringLiteral("Stations:"),
        new QLabel(frame.stations.empty() ? QStringLiteral("(no call sign given)") : Utf8(frame.stations), this));
    layout->addLayout(form);
    layout->addWidget(new QLabel(QStringLiteral("Receptions:"), this));
    layout->addWidget(ReceptionsTable(receptions, this));
    layout->addWidget(buttons);
}

QString ArchivedFrameDialog::decodedText() const
{
    // Read back from the widget, so it is the text on display and nothing is decoded again.
    return m_decoded->toPlainText();
}

} // namespace orvex::ui
