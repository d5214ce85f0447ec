#include "TFrmVisit.h"

#include "Clock.h"
#include "Dialogs.h"
#include "TDm.h"
#include "VisitRecorder.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QSqlQuery>
#include <QTimer>

static void initVisitResources()
{
    Q_INIT_RESOURCE(visit);
}

TFrmVisit::TFrmVisit(TDm* dm, bool entry, QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog), m_dm(dm), m_entry(entry)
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
        // Spelled out in the style sheet too: the opener's skin would set its own font size.
        l->setStyleSheet(QStringLiteral("color: white; background: transparent; font-size: 24px; font-weight: bold; "
                                        "font-family: \"굴림체\", \"NanumGothicCoding\", \"NanumGothic\";"));
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
        l->setGeometry(143, top, width() - 143 - 20, 32);
        return l;
    };
    dspGName = label("dspGName", 139);
    dspTime = label("dspTime", 177);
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
    if (picture.isNull())
        return region;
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
            if (x > start)
                region += QRect(start, y, x - start, 1);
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
    // The check runs once, when the notice first comes up.
    if (!m_checked)
        QTimer::singleShot(0, this, &TFrmVisit::runCheck);
}

void TFrmVisit::runCheck()
{
    if (m_checked)
        return;
    m_checked = true;
    m_start = Clock::now();
    const VisitRecorder::Outcome out = VisitRecorder(m_dm).check(m_entry, m_start);
    dspGName->setText(out.nameText);
    dspTime->setText(out.timeText);
    m_recorded = out.recorded;
    if (!out.error.isEmpty()) {
        // Nothing was written; the notice stays until Enter or a double-click.
        Dialogs::error(this, out.error);
        Edit1->setFocus();
        return;
    }
    Edit1->setFocus();
    Timer1->start();
}

void TFrmVisit::tick()
{
    m_calc.setStart(m_start);
    m_calc.setEnd(Clock::now());
    int eventChk = 1;
    QSqlQuery q(m_dm->database.connection());
    if (q.exec(QStringLiteral("SELECT EventChk FROM Setup ORDER BY Num LIMIT 1")) && q.next())
        eventChk = q.value(0).toInt();
    q.finish();
    if (qAbs(m_calc.seconds()) >= eventChk)
        accept();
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

void TFrmVisit::execute(TDm* dm, bool entry, QWidget* parent)
{
    if (dm->DbGomast.isEmpty())
        return;
    TFrmVisit notice(dm, entry, parent);
    notice.exec();
}
