#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <utility>
#include <vector>

// A directed, weighted graph over the nodes 0 .. NodeCount with a list of
// removed nodes and a shortest-path search that reports its result through
// PathCalculated. A weight of 0 or less means "no edge".
//
// The weights are kept per node as the edges actually set, not as a full
// node-by-node matrix: the routing grids this serves have eight edges per
// node, and a matrix grows with the square of the node count (an 80 x 80
// grid would need hundreds of megabytes). Lookups, the search's order of
// visits and its tie-breaking are those of the matrix form.
class Graph : public QObject {
    Q_OBJECT
public:
    explicit Graph(QObject *parent = nullptr);

    // Sets the highest node number; unless SavePervious, every edge and
    // removed node goes. With SavePervious the edges between nodes that
    // remain are kept.
    void Resize_Graph(int GraphLength, bool SavePervious = false);
    // Searches the shortest path and raises PathCalculated before returning:
    // the node numbers from start to end joined by "\" and the path's weight,
    // or "" and -1 when the end cannot be reached. An end node outside the
    // graph raises "Subscript out of range".
    void Find_Shortest_Path(int StartNode, int EndNode);
    // Weight of the edge StartNode -> EndNode; a node outside the graph
    // raises "Subscript out of range".
    void Set_Edge_Weigth(int StartNode, int EndNode, double Weight);
    // Removes a node from every path until ResetDeletedNodes.
    void DeleteNode(int Index);
    void ResetDeletedNodes();

    int GetNodeCount() const { return m_nodeCount; }
    // The weight of an edge, -1 when there is none, when either end is a
    // removed node or lies outside the graph.
    double GetEdgeWeight(int StartNode, int EndNode) const;
    bool IsNodeDeleted(int Node) const;

    // The last search's state, for callers that want the figures.
    const std::vector<double> &Distance() const { return m_distance; }
    const std::vector<int> &Previous() const { return m_previous; }

signals:
    void PathCalculated(const QString &Path_String, double Path_Weight);

private:
    struct Edge {
        int to;
        double weight;
    };
    bool inRange(int node) const { return node >= 0 && node <= m_nodeCount; }
    void checkRange(int node, const char *what) const;
    QString BuildPath(int Node, int StartNode) const;

    int m_nodeCount = -1;
    std::vector<std::vector<Edge>> m_edges;
    // Removed nodes in the order of removal (a node removed twice is listed
    // twice), and how often each node is listed, so that a lookup does not
    // walk the list.
    std::vector<int> m_deletedNodes;
    std::vector<int> m_deletedCount;

    std::vector<double> m_distance;
    std::vector<int> m_previous;
    std::vector<char> m_visited;
};
