#include "TFrmVisit.h"

#include "Clock.h"
#include "Dialogs.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTimer>

static void initVisitResources()
{
    Q_INIT_RESOURCE(visit);
}

namespace {
// Spelled out in the style sheet too: the opener's skin would set its own font size.
QString labelStyle(const QString& colour, int pixels)
{
    return QStringLiteral("color: %1; background: transparent; font-size: %2px; font-weight: bold; "
                          "font-family: \"굴림체\", \"NanumGothicCoding\", \"NanumGothic\";")
        .arg(colour)
        .arg(pixels);
}

// A pass that ends soon, and a refusal for want of one: seen from the door.
const char* const kWarnColour = "#ff9b85";

// The largest size up to 24 pixels at which the text fits the label's width, with a margin before
// the panel's rounded edge, down to 14. Measured in the font the style sheet gives it.
int fittingPixels(QLabel* label, const QString& text)
{
    label->ensurePolished();
    QFont f = label->font();
    for (int px = 24; px > 14; --px) {
        f.setPixelSize(px);
        if (QFontMetrics(f).horizontalAdvance(text) <= label->width() - 12) return px;
    }
    return 14;
}
} // namespace

TFrmVisit::TFrmVisit(const VisitRecorder::Outcome& outcome, DisplaySeconds displaySeconds, QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog), m_outcome(outcome),
      m_displaySeconds(std::move(displaySeconds))
{
    initVisitResources();
    setObjectName(QStringLiteral("FrmVisit"));
    setWindowTitle(QStringLiteral("방문 체크"));
    setFixedSize(469, 303);
    m_picture = QImage(QStringLiteral(":/visit/pic/visit.png")).convertToFormat(QImage::Format_RGB32);
    if (!m_picture.isNull()) {
        m_picture = m_picture.scaled(size());
        setMask(outline(m_picture));
    }
    QFont f(QStringLiteral("굴림체"));
    f.setStyleHint(QFont::TypeWriter);
    f.setFamilies({QStringLiteral("굴림체"), QStringLiteral("NanumGothicCoding"), QStringLiteral("NanumGothic")});
    f.setPixelSize(24);
    f.setBold(true);
    const auto label = [&](const char* name, int top) {
        auto* l = new QLabel(QStringLiteral(".."), this);
        l->setObjectName(QLatin1String(name));
        l->setFont(f);
        l->setStyleSheet(labelStyle(QStringLiteral("white"), 24));
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
        l->setGeometry(143, top, width() - 143 - 20, 32);
        return l;
    };
    dspGName = label("dspGName", 139);
    dspTime = label("dspTime", 177);
    // The greeting above them: the picture itself carries no text.
    dspWelcome = label("dspWelcome", 74);
    dspWelcome->setText(outcome.entry ? QStringLiteral("환영합니다") : QStringLiteral("안녕히 가세요"));
    dspWelcome->setStyleSheet(labelStyle(QStringLiteral("#ffd75a"), 24));
    // With passes on: what is left under the moment, or the refusal in the moment's place. With
    // them off the notice has no such line at all.
    if (!outcome.passText.isEmpty()) {
        dspPass = label("dspPass", 215);
        dspPass->setText(outcome.passText);
        dspPass->setStyleSheet(labelStyle(outcome.passWarn ? QLatin1String(kWarnColour) : QStringLiteral("white"),
                                          fittingPixels(dspPass, outcome.passText)));
    }
    if (outcome.passRefused)
        dspTime->setStyleSheet(labelStyle(QLatin1String(kWarnColour), fittingPixels(dspTime, outcome.timeText)));
    // Holds the focus above the visible area so that Enter can close the notice.
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(0, -30, 10, 20);
    Edit1->installEventFilter(this);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(500);
    connect(Timer1, &QTimer::timeout, this, &TFrmVisit::tick);
    connect(this, &QDialog::finished, Timer1, &QTimer::stop);
    if (parent) {
        const QPoint c = parent->mapToGlobal(parent->rect().center());
        move(c - rect().center());
    }
}

QRegion TFrmVisit::outline(const QImage& picture)
{
    QRegion region;
    if (picture.isNull()) return region;
    const QRgb cut = picture.pixel(0, 0);
    for (int y = 0; y < picture.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        int x = 0;
        while (x < picture.width()) {
            while (x < picture.width() && line[x] == cut)
                ++x;
            const int start = x;
            while (x < picture.width() && line[x] != cut)
                ++x;
            if (x > start) region += QRect(start, y, x - start, 1);
        }
    }
    return region;
}

void TFrmVisit::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(rect(), m_picture);
}

void TFrmVisit::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The display time counts from the first showing only.
    if (!m_started) start();
}

void TFrmVisit::start()
{
    m_started = true;
    m_start = Clock::now();
    const bool failed = !m_outcome.error.isEmpty();
    dspGName->setText(m_outcome.nameText.isEmpty() ? QStringLiteral("..") : m_outcome.nameText);
    dspTime->setText(failed ? QStringLiteral("기록하지 못했습니다.") : m_outcome.timeText);
    Edit1->setFocus();
    if (failed) {
        // Nothing was written; the notice stays until Enter or a double-click.
        QTimer::singleShot(0, this, [this] { Dialogs::error(this, m_outcome.error); });
        return;
    }
    Timer1->start();
}

void TFrmVisit::tick()
{
    m_calc.setStart(m_start);
    m_calc.setEnd(Clock::now());
    if (m_displaySeconds) m_lastDisplaySeconds = m_displaySeconds();
    if (qAbs(m_calc.seconds()) >= m_lastDisplaySeconds) accept();
}

void TFrmVisit::mouseDoubleClickEvent(QMouseEvent*)
{
    accept();
}

bool TFrmVisit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Edit1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            accept();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
