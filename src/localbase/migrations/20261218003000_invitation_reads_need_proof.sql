-- An invitee reads their invitation only once they have shown that they read the invited mailbox.
-- The token's e-mail claim is the address the account was signed up with, which a sign-up
-- confirmed without a mail never proves: someone who registered an address before it was invited
-- would otherwise read another company's invitation (role, name, phone, title).

-- The caller's login address when a link mailed to it has been followed since it became the
-- login; null otherwise, and for callers without an account.
create or replace function public.app_proven_email() returns text
language sql stable security definer
set search_path = ''
as $$
  select lower(btrim(u.email))
    from auth.users u
   where u.id = auth.uid()
     and u.deleted_at is null
     and (to_jsonb(u) ->> 'email_proven_at') is not null
$$;
revoke all on function public.app_proven_email() from public, anon, authenticated, service_role;
grant execute on function public.app_proven_email() to anon, authenticated, service_role;

drop policy if exists workspace_invitations_select on public.workspace_invitations;
create policy workspace_invitations_select on public.workspace_invitations for select
  using (public.can_manage_workspace_users(workspace_id)
         or public.workspace_company_role(workspace_id) in ('company_admin', 'manager')
         or public.is_platform_admin()
         or invited_email = public.app_proven_email());
