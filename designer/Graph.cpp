#include "designer/Graph.h"

#include "platform/runtime/Error.h"

#include <algorithm>
#include <queue>

Graph::Graph(QObject *parent) : QObject(parent) {}

void Graph::checkRange(int node, const char *what) const
{
    if (!inRange(node))
        throw rt::Error(rt::ErrorNumber::SubscriptOutOfRange,
                        QStringLiteral("Subscript out of range (%1 %2)").arg(QLatin1String(what)).arg(node),
                        QStringLiteral("Graph"));
}

void Graph::Resize_Graph(int GraphLength, bool SavePervious)
{
    if (GraphLength < 0)
        throw rt::Error(rt::ErrorNumber::SubscriptOutOfRange,
                        QStringLiteral("Subscript out of range (node count %1)").arg(GraphLength),
                        QStringLiteral("Graph"));
    m_nodeCount = GraphLength;
    const size_t size = size_t(GraphLength) + 1;
    if (!SavePervious) {
        m_edges.assign(size, {});
        m_deletedNodes.clear();
        m_deletedCount.assign(size, 0);
        return;
    }
    m_edges.resize(size);
    for (auto &list : m_edges)
        list.erase(std::remove_if(list.begin(), list.end(), [&](const Edge &e) { return !inRange(e.to); }),
                   list.end());
    m_deletedCount.resize(size, 0);
}

void Graph::Set_Edge_Weigth(int StartNode, int EndNode, double Weight)
{
    checkRange(StartNode, "start node");
    checkRange(EndNode, "end node");
    auto &list = m_edges[size_t(StartNode)];
    for (Edge &e : list) {
        if (e.to == EndNode) {
            e.weight = Weight;
            return;
        }
    }
    list.push_back({EndNode, Weight});
}

void Graph::DeleteNode(int Index)
{
    m_deletedNodes.push_back(Index);
    if (inRange(Index))
        ++m_deletedCount[size_t(Index)];
}

void Graph::ResetDeletedNodes()
{
    m_deletedNodes.clear();
    std::fill(m_deletedCount.begin(), m_deletedCount.end(), 0);
}

bool Graph::IsNodeDeleted(int Node) const
{
    // -1 stands first in the list of removed nodes as its sentinel.
    if (Node == -1)
        return true;
    if (inRange(Node))
        return m_deletedCount[size_t(Node)] > 0;
    return std::find(m_deletedNodes.begin(), m_deletedNodes.end(), Node) != m_deletedNodes.end();
}

double Graph::GetEdgeWeight(int StartNode, int EndNode) const
{
    if (!inRange(StartNode) || !inRange(EndNode) || IsNodeDeleted(StartNode) || IsNodeDeleted(EndNode))
        return -1;
    for (const Edge &e : m_edges[size_t(StartNode)])
        if (e.to == EndNode)
            return e.weight;
    return -1;
}

// Dijkstra's method. The node visited next is the unvisited one with the
// smallest positive distance; among equal distances the highest-numbered
// node goes first. A node counts as reached only with a positive distance,
// so one whose only direct edge from the start weighs 0 can still be reached
// another way.
void Graph::Find_Shortest_Path(int StartNode, int EndNode)
{
    checkRange(EndNode, "end node");
    const size_t size = size_t(m_nodeCount) + 1;
    m_distance.assign(size, -1);
    m_previous.assign(size, -1);
    m_visited.assign(size, 0);

    struct Candidate {
        double distance;
        int node;
        bool operator<(const Candidate &o) const
        {
            // The queue hands out its largest element: the smallest distance,
            // then the highest node number.
            if (distance != o.distance)
                return distance > o.distance;
            return node < o.node;
        }
    };
    std::priority_queue<Candidate> queue;

    const bool startUsable = inRange(StartNode) && !IsNodeDeleted(StartNode);
    if (inRange(StartNode)) {
        m_visited[size_t(StartNode)] = 1;
        m_distance[size_t(StartNode)] = 0;
    }
    if (startUsable) {
        for (const Edge &e : m_edges[size_t(StartNode)]) {
            if (e.weight <= 0 || IsNodeDeleted(e.to))
                continue;
            m_previous[size_t(e.to)] = StartNode;
            if (e.to != StartNode) {
                m_distance[size_t(e.to)] = e.weight;
                queue.push({e.weight, e.to});
            }
        }
    }

    // The matrix form allows NodeCount squared passes; each pass that finds
    // a node visits it, so the bound never cuts a search short once there
    // are three nodes or more. It is kept, in 64 bits, for the smaller graphs.
    const std::int64_t maxPasses = std::int64_t(m_nodeCount) * std::int64_t(m_nodeCount);
    std::int64_t passes = 0;
    while (passes < maxPasses && !m_visited[size_t(EndNode)] && !queue.empty()) {
        const Candidate c = queue.top();
        queue.pop();
        const size_t u = size_t(c.node);
        if (m_visited[u] || m_distance[u] != c.distance)
            continue;
        ++passes;
        m_visited[u] = 1;
        if (IsNodeDeleted(c.node))
            continue;
        for (const Edge &e : m_edges[u]) {
            const size_t j = size_t(e.to);
            if (m_visited[j] || e.weight <= 0 || IsNodeDeleted(e.to))
                continue;
            const double alt = m_distance[u] + e.weight;
            if (m_distance[j] <= 0 || alt < m_distance[j]) {
                m_distance[j] = alt;
                m_previous[j] = c.node;
                queue.push({alt, e.to});
            }
        }
    }

    if (m_previous[size_t(EndNode)] == -1) {
        emit PathCalculated(QString(), -1);
        return;
    }
    emit PathCalculated(BuildPath(EndNode, StartNode), m_distance[size_t(EndNode)]);
}

QString Graph::BuildPath(int Node, int StartNode) const
{
    // Walked backwards without recursion: a path over a large grid has
    // thousands of nodes.
    std::vector<int> nodes{Node};
    while (Node != StartNode) {
        Node = m_previous[size_t(Node)];
        nodes.push_back(Node);
    }
    QString path;
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
        if (!path.isEmpty())
            path += QLatin1Char('\\');
        path += QString::number(*it);
    }
    return path;
}
