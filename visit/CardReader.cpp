/*
 * Opens a serial card reader at 9600 baud with line settings chosen by the reader model, and
 * passes on each chunk of arrived bytes through the received signal. open maps the settings' port
 * name to a device with deviceFor and closes any earlier port first. A failure comes back as text
 * for the caller to show. Unknown readers, and port names outside COM1 to COM8, leave the port
 * closed and still count as success.
 */
#include "CardReader.h"

#include "SystemSettings.h"

#include <QSerialPort>

CardReader::CardReader(QObject* parent) : QObject(parent), m_port(new QSerialPort(this))
{
    connect(m_port, &QSerialPort::readyRead, this, [this] {
        // readAll empties the port's buffer, so a card arriving in several pieces gives several
        // signals, and the receiver joins them.
        const QByteArray bytes = m_port->readAll();
        if (!bytes.isEmpty()) emit received(bytes);
    });
}

CardReader::~CardReader()
{
    close();
}

QString CardReader::deviceFor(const QString& port)
{
    static const QStringList names = {"COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7", "COM8"};
    if (!names.contains(port)) return QString();
    const QString key = QStringLiteral("Serial") + port;
    const QString mapped = SystemSettings::value(key);
#ifdef Q_OS_WIN
    // The built-in device names are Linux ones; Windows opens the port by its own name.
    if (mapped.isEmpty() || mapped == SystemSettings::defaultValue(key)) return port;
#endif
    return mapped;
}

bool CardReader::open(const QString& reader, const QString& port, QString* error)
{
    // Closing first lets open be called again with new settings, and a reader that should now stay
    // closed leaves no earlier port open.
    close();
    QSerialPort::DataBits data = QSerialPort::Data8;
    QSerialPort::Parity parity = QSerialPort::NoParity;
    QSerialPort::StopBits stop = QSerialPort::OneStop;
    // For example, a KT2220 gets 7 data bits, even parity and two stop bits, and a JST1320 gets 8
    // data bits, no parity and two stop bits.
    if (reader == QLatin1String("JST1320")) {
        stop = QSerialPort::TwoStop;
    } else if (reader == QLatin1String("KT2220")) {
        data = QSerialPort::Data7;
        parity = QSerialPort::EvenParity;
        stop = QSerialPort::TwoStop;
    } else if (reader == QLatin1String("MST1222") || reader == QLatin1String("WMR-100")) {
        // 8 data bits, no parity, one stop bit
    } else {
        return true; // keyboard-type or no reader
    }
    m_device = deviceFor(port);
    // An empty device, from a name outside COM1 to COM8 or an empty mapping, counts as no reader:
    // true with the port closed.
    if (m_device.isEmpty()) return true;
    m_port->setPortName(m_device);
    if (!m_port->open(QIODevice::ReadWrite)) {
        *error = QStringLiteral("카드 리더 %1의 포트 %2 (%3)을(를) 열 수 없습니다.\r\r%4\r\r")
                     .arg(reader, port, m_device, m_port->errorString());
#ifdef Q_OS_WIN
        *error += QStringLiteral("리더가 연결되어 있는지, 다른 프로그램이 포트를 쓰고 있지 않은지 확인하세요.");
#else
        *error +=
            QStringLiteral("리더가 연결되어 있는지, 이 사용자가 장치를 읽고 쓸 수 있는지(dialout 그룹) 확인하세요. "
                           "카드는 키보드로 계속 입력할 수 있습니다.");
#endif
        return false;
    }
    m_port->setBaudRate(QSerialPort::Baud9600);
    m_port->setDataBits(data);
    m_port->setParity(parity);
    m_port->setStopBits(stop);
    m_port->setFlowControl(QSerialPort::NoFlowControl);
    return true;
}

void CardReader::close()
{
    if (m_port->isOpen()) m_port->close();
}

bool CardReader::isOpen() const
{
    return m_port->isOpen();
}
