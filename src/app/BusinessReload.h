#pragma once

#include <QCoroTask>

class AppContext;

// Brings the business state objects back in line with the local store after the store changed under
// them (sign-in, sign-out, a wipe): optionally restores the user's data from the cloud first, then
// reloads the catalogue, parties, register and ledger, optionally empties the cart, and recounts the
// pending changes. A failing step is logged and the others still run; the caller is told what failed.
class BusinessReload {
public:
    struct Steps {
        bool pullFromCloud = false;
        bool clearCart = false;
    };
    // One line per failed step ("Supplier reload failed: <error>"), "" when every step worked.
    static QCoro::Task<QString> run(AppContext& context, Steps steps);
    // What the user is told of `failures` from run(), behind the caller's own words.
    static QString failureNotice(const QString& failures);
    // Signs the user out (the sign-in screen follows), resets the settings, reloads and empties the
    // cart. The user's own file and its change queue stay for their next sign-in.
    static QCoro::Task<void> signOut(AppContext& context);
    // What the user is told when the latest reads left stored rows out because they could not be
    // read ("" when none were): how many, and from which tables. The lists show every other row.
    static QString unreadableNotice();
};
