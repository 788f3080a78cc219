\set a random(1, 10000)
\set b random(1, 10000)
\set c random(1, 10000)
\set d random(1, 10000)
\set e random(1, 10000)
\set f random(1, 10000)
\set g random(1, 10000)
\set h random(1, 10000)
\startpipeline
select * from public.bench_items where id = :a;
select * from public.bench_items where id = :b;
select * from public.bench_items where id = :c;
select * from public.bench_items where id = :d;
select * from public.bench_items where id = :e;
select * from public.bench_items where id = :f;
select * from public.bench_items where id = :g;
select * from public.bench_items where id = :h;
\endpipeline
