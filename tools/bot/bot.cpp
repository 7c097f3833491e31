// The fair-play bot. It knows the plan (a player learns the map), sees a
// robot only while it is on screen, remembers where it saw it last, notices
// it no sooner than the reaction time, aims with the turn keys and fires
// when the crosshair is on the robot. It keeps to cover and takes on one
// robot at a time. Everything it does goes through the held keys of the
// real game; its eyes are the game's own view cone and line of sight.
#include "bot.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "botmap.h"
#include "platform/headless/headless.h"
#include "platform/keytable.h"
#include "records/state.h"
#include "script/script.h"
#include "shell/game.h"
#include "sim/combat.h"
#include "sim/motion.h"
#include "splitmix.h"
#include "world/bsp.h"
#include "world/robots.h"

namespace {

constexpr double lookRange = 260;       // places nearer than this count as looked at
constexpr double aimTolerance = 3.0;    // crosshair this close to the centre: on the robot (radius 4)
constexpr int32_t headingSteps = 121;   // headings 0, 3, ..., 360 as the turn keys reach them
constexpr int32_t trailEvery = 4;       // turns between remembered positions
constexpr int32_t memoryTurns = 600;    // a robot seen this long ago is still worth hunting
constexpr int32_t staleTurns = 150;     // a place in sight not looked at for this long may hide a robot
constexpr double watchRange = 320;      // places farther than this are not worth a glance
constexpr int32_t never = -1000000;
constexpr int32_t lostTurns = 45;         // a robot out of view this long is looked for afresh
constexpr int32_t stalemateTurns = 120;   // a fight this long with no shot: go to where it was seen
constexpr int32_t lookoutLimit = 150;     // turns of looking about in one place

// The bot's own dice, one sequence per seed.
using Dice = SplitMix64;

// What the bot remembers of one robot.
struct Sighting {
    bool visible = false;          // on screen in the last frame
    int32_t seenSince = 0;         // first turn of the present sighting
    int32_t noticeAt = 0;          // the bot may act on it from this turn on
    int32_t lastSeen = -1000000;   // last turn it was on screen
    double x = 0, y = 0;           // where it was then
    double vx = 0, vy = 0;         // how it moved between the last two frames it was seen
};

// Heading index k (0..120) is heading 3k.
int32_t headingOfIndex(int32_t k)
{
    return 3 * k;
}

int32_t indexOfHeading(int32_t heading)
{
    return std::clamp(heading / 3, 0, headingSteps - 1);
}

// Steps from heading index a to b: positive is left (the left key adds 3).
int32_t turnSteps(int32_t a, int32_t b)
{
    int32_t d = ((b - a) % headingSteps + headingSteps) % headingSteps;
    return d <= headingSteps / 2 ? d : d - headingSteps;
}

// Signed distance of a point from the firing line of a heading, as the shot measures it.
double offsetFromLine(int32_t heading, double px, double py, double gx, double gy)
{
    const double fx = angleTables.forwardX[heading], fy = angleTables.forwardY[heading];
    return fy * gx - fx * gy - (fy * px - fx * py);
}

double aheadOf(int32_t heading, double px, double py, double gx, double gy)
{
    return angleTables.forwardX[heading] * (gx - px) + angleTables.forwardY[heading] * (gy - py);
}

// The heading index whose view looks most nearly along (dx, dy).
int32_t headingToward(double dx, double dy)
{
    int32_t best = 0;
    double bestDot = -2;
    const double length = std::hypot(dx, dy);
    if (length == 0)
        return indexOfHeading(player.heading);
    for (int32_t k = 0; k < headingSteps; ++k) {
        const int32_t h = headingOfIndex(k);
        const double dot = (angleTables.forwardX[h] * dx + angleTables.forwardY[h] * dy) / length;
        if (dot > bestDot)
            bestDot = dot, best = k;
    }
    return best;
}

// On screen: inside the 90-degree view and not hidden by a wall.
bool onScreen(const Robot& r)
{
    const double lateral = (r.x - player.x) * player.r00 + (r.y - player.y) * player.r01;
    const double depth = (r.x - player.x) * player.r10 + (r.y - player.y) * player.r11;
    if (depth <= 1 || std::fabs(lateral) > depth)
        return false;
    return hasLineOfSight(gameState.bspRoot, Point2{r.x, r.y}, Point2{player.x - r.x, player.y - r.y}) == 1;
}

int32_t robotsSeeingPlayer()
{
    int32_t count = 0;
    for (const Robot* r = gameState.robotList; r != nullptr; r = r->nextRobot)
        count +=
            hasLineOfSight(gameState.bspRoot, Point2{r->x, r->y}, Point2{player.x - r->x, player.y - r->y});
    return count;
}

// The heading index that shows most of the weight of the places around it
// (27 headings, 81 degrees), the nearer to `here` the better among near
// equals; -1 when nothing weighs enough to turn for.
int32_t lookoutOf(const std::vector<double>& weight, int32_t here)
{
    double best = 0;
    int32_t bestSteps = 0, lookout = -1;
    for (int32_t k = 0; k < headingSteps; ++k) {
        double sum = 0;
        for (int32_t j = -13; j <= 13; ++j)
            sum += weight[(k + j + headingSteps) % headingSteps];
        const int32_t steps = std::abs(turnSteps(here, k));
        if (sum >= 2 && (sum > best + 0.5 || (sum > best - 0.5 && steps < bestSteps)))
            best = sum, bestSteps = steps, lookout = k;
    }
    return lookout;
}

struct Trail {
    double x, y;
};

class Bot {
public:
    explicit Bot(const BotOptions& options)
        : options_(options), dice_{options.seed * 0x2545f4914f6cdd1dull + 1}
    {}

    // Chooses the keys of this turn from the last frame.
    void decide(int32_t turn, TurnInput& input)
    {
        if (turn == 1) {
            map_ = learnMap(gameState.bspRoot, player.x, player.y);
            places_ = placesOf(map_);
            lastLooked_.assign(places_.size(), never);
            explored_.assign(places_.size(), 0);
            lastLife_ = player.life;
            if (options_.god)
                input.presses.push_back(keyG);
        }
        turn_ = turn;
        look();
        held_.clear();
        target_ = nullptr;
        // Hit from off screen: once the player has taken it in (the same
        // reaction time), anything in sight may be the robot.
        if (player.life < lastLife_ && noticed().empty() && turn >= lookedRound_ + 60) {
            lookedRound_ = turn;
            lookRoundAt_ = turn + reactionTurns;
        }
        if (turn == lookRoundAt_)
            forgetLooks();
        lastLife_ = player.life;
        if (turn % trailEvery == 0)
            remember();
        act();
        input.held = held_;
        if (options_.onTurn) {
            BotTurn t;
            t.turn = turn;
            t.held = held_;
            t.target = target_;
            t.targetSeenSince = target_ != nullptr ? memory_[target_].seenSince : 0;
            options_.onTurn(t);
        }
    }

private:
    // The eyes: which robots the last frame showed, and where.
    void look()
    {
        std::map<const Robot*, bool> present;
        for (const Robot* r = gameState.robotList; r != nullptr; r = r->nextRobot) {
            present[r] = true;
            Sighting& s = memory_[r];
            const bool now = onScreen(*r);
            if (now) {
                if (!s.visible && turn_ - s.lastSeen > lostTurns) {
                    // A new sighting; one that just slipped out of view and back is the same.
                    s.seenSince = turn_;
                    s.noticeAt = turn_ + reactionTurns + dice_.below(reactionJitter + 1);
                    s.vx = s.vy = 0;
                } else if (!s.visible) {
                    s.vx = s.vy = 0;
                } else {
                    s.vx = r->x - s.x, s.vy = r->y - s.y;
                }
                s.x = r->x, s.y = r->y, s.lastSeen = turn_;
            }
            s.visible = now;
        }
        // A robot that left the list was destroyed: the counter on the HUD says so.
        for (auto it = memory_.begin(); it != memory_.end();)
            it = present.count(it->first) != 0 ? std::next(it) : memory_.erase(it);
        markLookedAt();
    }

    // Marks the places in view as looked at. The places in sight but out of
    // view that have not been looked at lately are where a robot could be
    // watching from: the look-out turns to the heading that shows most of
    // them, places never looked at counting most.
    void markLookedAt()
    {
        std::vector<double> weight(headingSteps, 0.0);
        for (size_t i = 0; i < lastLooked_.size(); ++i) {
            if (!places_.open[i])
                continue;
            const double x = places_.x(i), y = places_.y(i);
            const double dx = x - player.x, dy = y - player.y;
            const double d = std::hypot(dx, dy);
            if (d > watchRange || !map_.clearLine(player.x, player.y, x, y))
                continue;
            const double depth = dx * player.r10 + dy * player.r11;
            const double lateral = dx * player.r00 + dy * player.r01;
            if (d < 24 || (depth > 0 && std::fabs(lateral) < 0.9 * depth)) {
                lastLooked_[i] = turn_;
                explored_[i] = explored_[i] || d < lookRange;
            } else if (turn_ - lastLooked_[i] > staleTurns) {
                // Unexplored places, and places near where a robot still alive was seen, first.
                double w = explored_[i] ? 0.3 : 3.0;
                for (const auto& [robot, seen] : memory_)
                    if (turn_ - seen.lastSeen < memoryTurns && std::hypot(seen.x - x, seen.y - y) < 120)
                        w += 3.0;
                weight[headingToward(dx, dy)] += w;
            }
        }
        lookout_ = lookoutOf(weight, indexOfHeading(player.heading));
    }

    void forgetLooks() { std::fill(lastLooked_.begin(), lastLooked_.end(), never); }

    void remember()
    {
        if (trail_.empty() || std::hypot(trail_.back().x - player.x, trail_.back().y - player.y) > 6)
            trail_.push_back({player.x, player.y});
        if (trail_.size() > 400)
            trail_.erase(trail_.begin());
    }

    std::vector<const Robot*> noticed() const
    {
        std::vector<const Robot*> out;
        for (const Robot* r = gameState.robotList; r != nullptr; r = r->nextRobot) {
            const Sighting& s = memory_.at(r);
            if (turn_ >= s.noticeAt && turn_ - s.lastSeen <= lostTurns)
                out.push_back(r);
        }
        return out;
    }

    void act()
    {
        const std::vector<const Robot*> targets = noticed();
        if (!targets.empty()) {
            fight(targets);
            return;
        }
        if (watchLost())
            return;
        // Looking about has its time; then walk on, and look about again somewhere else.
        if (std::hypot(player.x - lookedFromX_, player.y - lookedFromY_) > 40) {
            lookedFromX_ = player.x, lookedFromY_ = player.y;
            lookoutTurns_ = 0;
        }
        if (lookout_ >= 0 && lookoutTurns_ < lookoutLimit && (!hunting() || turn_ - lookedRound_ < 120)) {
            ++lookoutTurns_;
            // Turn to the places in sight not looked at lately before walking on.
            if (turnToward(lookout_) != 0)
                return;
        }
        travel();
    }

    // One robot at a time: the nearest noticed one; with more than one in
    // view, back off to where at most one can see the player.
    void fight(const std::vector<const Robot*>& targets)
    {
        const Robot* chosen = nullptr;
        double nearest = 1e18;
        std::vector<const Robot*> inView;
        for (const Robot* r : targets) {
            const Sighting& seen = memory_.at(r);
            if (seen.visible)
                inView.push_back(r);
            // What the bot goes by is where it saw the robot, not where it is now.
            const double d = std::hypot(seen.x - player.x, seen.y - player.y) + (seen.visible ? 0 : 400);
            if (r == lastTarget_)
                chosen = r, nearest = -1;
            else if (d < nearest)
                chosen = r, nearest = d;
        }
        target_ = chosen;
        if (chosen != lastTarget_ || turn_ - lastFightTurn_ > 30)
            fightStart_ = turn_;
        lastTarget_ = chosen;
        lastFightTurn_ = turn_;
        const Sighting& s = memory_[chosen];
        const double distance = std::hypot(s.x - player.x, s.y - player.y);
        if (!s.visible) {
            if (turn_ - fightStart_ < stalemateTurns) {
                follow(s);   // it slipped out of view: the gun stays where it will show again
                return;
            }
            // It keeps showing itself too briefly to hit: go to where it was seen.
            if (hunting_ != chosen) {
                hunting_ = chosen;
                goal_ = map_.nearestOpen(s.x, s.y);
                if (goal_ >= 0)
                    goalField_ = distancesFrom(map_, goal_);
                replanAt_ = turn_ + 300;
            }
            travel();
            return;
        }
        const int32_t behind = std::abs(
            turnSteps(indexOfHeading(player.heading), headingToward(s.x - player.x, s.y - player.y)));
        aim(s);
        // Two in view, a long fight with no shot, or one too close to follow with the
        // turn keys: back off into cover and wait for it to come round again.
        const bool outpaced = distance < 50 && behind > 8;
        if (inView.size() > 1 || turn_ - fightStart_ > 50 || outpaced ||
            (player.life < 30 && distance > 120)) {
            retreat(inView);
        } else if (distance > 130 && !isHeld(keyLeft) && !isHeld(keyRight)) {
            held_.push_back(keyUp);   // close in where a shot surely hits
        }
    }

    bool isHeld(int32_t key) const { return std::find(held_.begin(), held_.end(), key) != held_.end(); }

    // Holds the turn key toward heading index `want`; the steps still to turn.
    int32_t turnToward(int32_t want)
    {
        const int32_t steps = turnSteps(indexOfHeading(player.heading), want);
        if (steps > 0)
            held_.push_back(keyLeft);
        else if (steps < 0)
            held_.push_back(keyRight);
        return steps;
    }

    // Turns toward where the robot will be, and fires when the crosshair is on it.
    void aim(const Sighting& s)
    {
        const int32_t here = indexOfHeading(player.heading);
        if (std::fabs(offsetFromLine(player.heading, player.x, player.y, s.x, s.y)) <= aimTolerance &&
            aheadOf(player.heading, player.x, player.y, s.x, s.y) > 0) {
            held_.push_back(keySpace);
            return;
        }
        // The heading that meets the robot soonest, leading it by the turns it takes to get there.
        int32_t best = here, bestCost = 1 << 30;
        double bestMiss = 1e18;
        for (int32_t k = 0; k < headingSteps; ++k) {
            const int32_t steps = std::abs(turnSteps(here, k));
            const double gx = s.x + s.vx * steps, gy = s.y + s.vy * steps;
            const int32_t h = headingOfIndex(k);
            if (aheadOf(h, player.x, player.y, gx, gy) <= 0)
                continue;
            const double miss = std::fabs(offsetFromLine(h, player.x, player.y, gx, gy));
            const int32_t cost = miss <= aimTolerance ? steps : 1000 + static_cast<int32_t>(miss * 10);
            if (cost < bestCost || (cost == bestCost && miss < bestMiss))
                best = k, bestCost = cost, bestMiss = miss;
        }
        turnToward(best);
    }

    // Walks back along the way it came until no noticed robot has a line to it.
    void retreat(const std::vector<const Robot*>& threats)
    {
        for (size_t i = trail_.size(); i-- > 0;) {
            bool hidden = true;
            for (const Robot* r : threats)
                hidden =
                    hidden && !map_.clearLine(trail_[i].x, trail_[i].y, memory_.at(r).x, memory_.at(r).y);
            if (!hidden)
                continue;
            const double dx = trail_[i].x - player.x, dy = trail_[i].y - player.y;
            if (std::hypot(dx, dy) < 4)
                return;
            // Backwards if the cover lies behind, so the gun stays on the robots.
            if (aheadOf(player.heading, player.x, player.y, trail_[i].x, trail_[i].y) < 0)
                held_.push_back(keyDown);
            else
                held_.push_back(keyUp);
            return;
        }
    }

    // A robot that just went out of sight will likely show again where it
    // went: keep the gun there a while before going after it.
    void follow(const Sighting& s)
    {
        const int32_t gone = std::min(turn_ - s.lastSeen, 20);
        const double gx = s.x + s.vx * gone, gy = s.y + s.vy * gone;
        turnToward(headingToward(gx - player.x, gy - player.y));
    }

    bool watchLost()
    {
        const Sighting* latest = nullptr;
        for (const auto& [robot, s] : memory_)
            if (!s.visible && turn_ >= s.noticeAt && turn_ - s.lastSeen < lostTurns &&
                (latest == nullptr || s.lastSeen > latest->lastSeen))
                latest = &s;
        if (latest == nullptr)
            return false;
        const int32_t gone = turn_ - latest->lastSeen;
        const double gx = latest->x + latest->vx * gone, gy = latest->y + latest->vy * gone;
        turnToward(headingToward(gx - player.x, gy - player.y));
        return true;
    }

    // Hunts the robot seen last, else goes to look at the nearest place not looked at yet.
    void travel()
    {
        if (turn_ >= replanAt_ || goal_ < 0 || (hunting_ == nullptr && goalLookedAt())) {
            chooseGoal();
            replanAt_ = turn_ + 300;
        }
        if (goal_ < 0)
            return;
        const int32_t here = map_.nearestOpen(player.x, player.y);
        if (here < 0 || here == goal_ || goalField_[here] < 2) {
            if (hunting_ != nullptr)
                memory_[hunting_].lastSeen = -1000000;   // nothing there any more
            goal_ = -1;
            return;
        }
        const int32_t aimCell = steerCell(map_, goalField_, here, player.x, player.y);
        const int32_t steps =
            turnToward(headingToward(map_.cx(aimCell) - player.x, map_.cy(aimCell) - player.y));
        if (std::abs(steps) <= 8)
            held_.push_back(keyUp);
    }

    // A robot seen not long ago and not destroyed: go where it was rather than look about.
    bool hunting() const
    {
        for (const auto& [robot, s] : memory_)
            if (!s.visible && turn_ - s.lastSeen < memoryTurns)
                return true;
        return false;
    }

    bool goalLookedAt() const { return explored_[places_.at(map_.cx(goal_), map_.cy(goal_))] != 0; }

    void chooseGoal()
    {
        goal_ = -1;
        hunting_ = nullptr;
        const int32_t here = map_.nearestOpen(player.x, player.y);
        if (here < 0)
            return;
        const Robot* recent = nullptr;
        int32_t recentTurn = turn_ - memoryTurns;
        for (const auto& [robot, s] : memory_)
            if (!s.visible && s.lastSeen > recentTurn)
                recent = robot, recentTurn = s.lastSeen;
        if (recent != nullptr) {
            const Sighting& s = memory_[recent];
            goal_ = map_.nearestOpen(s.x, s.y);
            hunting_ = recent;
        }
        if (goal_ < 0)
            goal_ = nearestUnexplored(map_, places_, distancesFrom(map_, here), dice_, &explored_);
        if (goal_ >= 0)
            goalField_ = distancesFrom(map_, goal_);
    }

    BotOptions options_;
    Dice dice_;
    Map map_;
    std::map<const Robot*, Sighting> memory_;
    std::vector<int32_t> lastLooked_;   // per place: the last turn it was in view
    std::vector<uint8_t> explored_;     // per place: looked at from near enough since the last round
    Places places_;
    int32_t lookout_ = -1;          // the heading index the look-out turns to
    int32_t lookedRound_ = never;   // the last hit from off screen
    int32_t lookRoundAt_ = never;   // when the bot takes that hit in
    int32_t lookoutTurns_ = 0;      // turns spent looking about near (lookedFromX_, lookedFromY_)
    double lookedFromX_ = 0, lookedFromY_ = 0;
    std::vector<Trail> trail_;
    std::vector<int32_t> held_;
    std::vector<double> goalField_;
    const Robot* target_ = nullptr;
    const Robot* lastTarget_ = nullptr;
    int32_t fightStart_ = 0;   // the turn the fight with lastTarget_ began
    int32_t lastFightTurn_ = never;
    const Robot* hunting_ = nullptr;
    int32_t goal_ = -1;
    int32_t replanAt_ = 0;
    int32_t turn_ = 0;
    int32_t lastLife_ = 0;
};

// The turn's keys as a script writes them, held keys in the table's order.
std::string tokensOf(const TurnInput& input)
{
    ScriptLine line;
    for (const GameKey& key : gameKeys)
        if (std::find(input.held.begin(), input.held.end(), key.code) != input.held.end())
            line.input.held.push_back(key.code);
    line.input.presses = input.presses;
    const std::string text = formatScriptLine(line);   // "0 tokens...\n"
    return text.substr(1, text.size() - 2);
}

}   // namespace

BotResult playGame(const BotOptions& options)
{
    BotResult result;
    Bot bot(options);
    int32_t exposure = 0;
    bool over = false;
    std::string pending;   // tokens of the run of equal turns being written
    int32_t pendingTurns = 0;
    auto flush = [&]() {
        if (pendingTurns > 0)
            result.script += std::to_string(pendingTurns) + pending + "\n";
        pendingTurns = 0;
    };
    headless::reset();
    setTurnFeeder([&](int32_t turn, TurnInput& input) {
        if (over || turn > options.maxTurns) {
            result.timedOut = !over;
            return false;
        }
        bot.decide(turn, input);
        const std::string tokens = tokensOf(input);
        if (tokens != pending || !input.presses.empty()) {
            flush();
            pending = tokens;
        }
        ++pendingTurns;
        if (std::find(input.held.begin(), input.held.end(), keySpace) != input.held.end() &&
            player.fireDelay == 0)
            ++result.shots;
        return true;
    });
    setTurnObserver([&](int32_t turn) {
        result.turns = turn;
        exposure = robotsSeeingPlayer() >= 2 ? exposure + 1 : 0;
        result.worstExposure = std::max(result.worstExposure, exposure);
        if (player.life <= 0 || gameState.robotsLeft <= 0) {
            over = true;
            result.won = player.life > 0;
            result.life = player.life;
            result.total = gameState.robotsTotal;
            result.destroyed = gameState.robotsTotal - gameState.robotsLeft;
        }
    });
    const char* const argv[] = {"skeleton-bot", nullptr};
    runGame(1, argv);
    flush();
    if (!over) {
        result.life = player.life;
        result.total = gameState.robotsTotal;
        result.destroyed = gameState.robotsTotal - gameState.robotsLeft;
    }
    setTurnFeeder(nullptr);
    setTurnObserver(nullptr);
    return result;
}
