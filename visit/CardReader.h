#pragma once

#include <QObject>
#include <QString>

class QSerialPort;

// The serial card reader: opened once from the settings row's Reader and Port, 9600 baud with
// the model's line settings. Port names COM1 to COM8 map to devices through the system settings
// "SerialCOM1" ... "SerialCOM8" (on Windows the name itself).
class CardReader : public QObject
{
    Q_OBJECT
public:
    explicit CardReader(QObject* parent = nullptr);
    ~CardReader() override;

    // False with the port's error text when it should open and cannot; true when it opened or
    // the settings say it stays closed.
    bool open(const QString& reader, const QString& port, QString* error);
    void close();
    bool isOpen() const;
    QString deviceName() const { return m_device; }

    // The device path for "COM1" to "COM8", empty for any other name.
    static QString deviceFor(const QString& port);

signals:
    // Bytes as they arrive. Receivers must return quickly: the port reports more only after
    // this signal's receivers have returned.
    void received(const QByteArray& bytes);

private:
    QSerialPort* m_port;
    QString m_device;
};
