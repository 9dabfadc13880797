#pragma once

#include <QColor>
#include <QIcon>
#include <QRectF>

class QPainter;

// The program's small line icons, drawn as vector shapes (or a glyph of the bundled font) in any
// colour, so they read the same on every machine without an icon theme.
class Icons {
public:
    enum class Kind {
        Dot,
        Timer,
        Clock,
        Danger,
        Cancel,
        Check,
        Warning,
        ShieldFilled,
        ShieldOutlined,
        CloudDone,
        CloudUpload,
        CloudOff,
        Wifi,
        WifiOff,
        Refresh,
        Menu,
        Home,
        Chevron,
        Bell,
        Support,
        Logout,
        PharmacyCross,
        Eye,
        EyeOff,
        Mail,
        Lock,
        Shop,
        Business,
        Key,
        Settings,
        Dashboard,
        Cart,
        History,
        Purchases,
        Products,
        Customers,
        Suppliers,
        Ledger,
        Info,
        Document,
        Delete,
        Pencil,
        Plus,
        Medication,
        Return,
        Print,
        Megaphone,
        Send,
        ErrorCircle,
    };

    static void paint(QPainter& painter, const QRectF& box, Kind kind, const QColor& color);
    static QIcon icon(Kind kind, const QColor& color, int size = 20);
};
