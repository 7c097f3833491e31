// One call from plan text to test.bsp, and one from ring sources to gegner.dat.
#include "compile.h"

namespace {

// The LINE of "NAME:LINE: what is wrong", 0 when the message has none.
int32_t lineOfError(const std::string& error, const std::string& name)
{
    int32_t line = 0;
    for (size_t i = name.size() + 1; i < error.size() && error[i] >= '0' && error[i] <= '9'; ++i) {
        if (line > 100000000)
            return 0;
        line = line * 10 + (error[i] - '0');
    }
    return error.compare(0, name.size() + 1, name + ":") == 0 ? line : 0;
}

}   // namespace

LevelBuild compileLevel(const std::string& planText, const std::string& name)
{
    LevelBuild b;
    b.ok = parsePlan(planText, name, &b.plan, &b.error) && checkStart(b.plan, name, &b.error) &&
           buildTree(b.plan.walls, BuildOptions{}, name, &b.tree, &b.error);
    if (b.ok)
        b.bsp = writeTree(b.tree);
    else
        b.errorLine = lineOfError(b.error, name);
    return b;
}

RobotBuild compileRobots(const std::string& ringText, const std::string& name)
{
    RobotBuild b;
    b.ok = parseRingSource(ringText, name, &b.rings, &b.error);
    if (!b.ok) {
        b.errorLine = lineOfError(b.error, name);
        return b;
    }
    b.dat = writeRobotFile(b.rings);
    for (const Ring& r : b.rings)
        b.waypoints += r.size();
    return b;
}
