-- The caller's assignments, found through the indexes on user_id and member_id: one condition
-- that names either column (user_id = me or member_id in ...) is read row by row over every
-- assignment of every company instead. The same assignment rows as before, each once.
-- Only viewable assignments of a project in the assignment's own company count.
create or replace function app_private.my_viewable_assignments() returns uuid[]
language plpgsql stable security definer
set search_path = ''
as $$
declare
  me constant uuid := auth.uid();
begin
  return (select coalesce(array_agg(a.project_id), '{}')
  from (select x.id, x.project_id, x.workspace_id from public.project_assignments x
        where x.user_id = me and x.revoked_at is null and x.can_view
        union
        select x.id, x.project_id, x.workspace_id from public.project_assignments x
        join public.workspace_members m on m.id = x.member_id
        where m.user_id = me and x.revoked_at is null and x.can_view) a
  -- The project of the same company, looked up by its key for each of the few rows.
  where (select p.workspace_id from public.projects p where p.id = a.project_id) = a.workspace_id);
end
$$;

create or replace function app_private.my_revoked_assignments() returns uuid[]
language plpgsql stable security definer
set search_path = ''
as $$
declare
  me constant uuid := auth.uid();
begin
  return (select coalesce(array_agg(a.project_id), '{}')
  from (select x.id, x.project_id from public.project_assignments x
        where x.user_id = me and x.revoked_at is not null
        union
        select x.id, x.project_id from public.project_assignments x
        join public.workspace_members m on m.id = x.member_id
        where m.user_id = me and x.revoked_at is not null) a);
end
$$;

-- Asked once per statement by most policies. A SQL function with settings of its own is planned
-- anew on every call; this one keeps its plan for the session.
create or replace function public.is_platform_admin() returns boolean
language plpgsql stable security definer
set search_path = ''
as $$
declare
  me constant uuid := auth.uid();
begin
  return me is not null and exists (select 1 from public.platform_admins a where a.user_id = me);
end
$$;
